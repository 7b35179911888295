/*
 * Substitutes the argument for the first %s in a pattern and turns each %% into %. Every other
 * character is copied as it is.
 */
#include "i18n/FormatText.h"

namespace kestrove::i18n {

std::string SubstituteText(std::string_view pattern, std::string_view argument) {
    std::string result;
    result.reserve(pattern.size() + argument.size());
    bool substituted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A % at the very end, or one followed by another character, is copied as it is.
        if (c == '%' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            if (next == '%') {
                result += '%';
                ++i;
                continue;
            }
            // Only the first %s is replaced: "%s of %s" with "3" gives "3 of %s".
            if (next == 's' && !substituted) {
                result += argument;
                substituted = true;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

}  // namespace kestrove::i18n

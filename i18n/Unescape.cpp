#include "i18n/Unescape.h"

namespace kestrove::i18n {

namespace {

constexpr char kBackslash = '\\';

// The control character a single backslash turns `letter` into, or 0 when it stays.
char EscapedControl(char letter) {
    switch (letter) {
        case 'r':
            return '\r';
        case 'n':
            return '\n';
        case 't':
            return '\t';
        default:
            return 0;
    }
}

}  // namespace

std::string Unescape(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    std::size_t pos = 0;
    while (pos < value.size()) {
        const char byte = value[pos];
        if (byte != kBackslash) {
            result += byte;
            ++pos;
            continue;
        }
        std::size_t runEnd = value.find_first_not_of(kBackslash, pos);
        if (runEnd == std::string_view::npos) runEnd = value.size();
        const bool single = runEnd - pos == 1;
        pos = runEnd;
        if (pos < value.size()) {
            const char control = EscapedControl(value[pos]);
            if (single && control != 0) {
                result += control;
                ++pos;
                continue;
            }
        }
        // Any longer run, or a lone backslash before an ordinary byte, leaves one backslash;
        // the byte after it is copied on the next turn.
        result += kBackslash;
    }
    return result;
}

}  // namespace kestrove::i18n

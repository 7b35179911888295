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

std::size_t UnescapeInPlace(char* data, std::size_t size) {
    // The output never gets ahead of the input, so both walk the same buffer.
    char* out = data;
    const char* in = data;
    const char* const end = data + size;
    while (in < end) {
        if (*in != kBackslash) {
            *out++ = *in++;
            continue;
        }
        const char* runEnd = in + 1;
        while (runEnd < end && *runEnd == kBackslash) ++runEnd;
        if (runEnd - in == 1 && runEnd < end) {
            if (const char control = EscapedControl(*runEnd)) {
                *out++ = control;
                in = runEnd + 1;
                continue;
            }
        }
        // Any longer run, or a lone backslash before an ordinary byte, leaves one backslash;
        // the byte after it is copied on the next turn.
        *out++ = kBackslash;
        in = runEnd;
    }
    return static_cast<std::size_t>(out - data);
}

std::string Unescape(std::string_view value) {
    std::string result(value);
    result.resize(UnescapeInPlace(result.data(), result.size()));
    return result;
}

}  // namespace kestrove::i18n

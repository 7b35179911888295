/*
 * Converts decimal text to a signed 32-bit value using unsigned arithmetic throughout, so every
 * overflow wraps by definition rather than being undefined.
 */
#include "common/Atol.h"

namespace kestrove::common {

namespace {
bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

std::int32_t Atol(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsCSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint32_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(text[pos] - '0');
    }
    // The negation is done in unsigned arithmetic so the wrap still holds: "-5" gives 4294967291,
    // and the C++20 conversion turns that back into -5, while "4294967296" wraps to 0.
    if (negative) magnitude = 0u - magnitude;
    return static_cast<std::int32_t>(magnitude);
}

}  // namespace kestrove::common

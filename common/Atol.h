#pragma once
// Decimal text to number the way atol reads it, without its undefined overflow.

#include <cstdint>
#include <string_view>

namespace kestrove::common {

// Skips leading C-locale white space, takes an optional sign and the decimal digits up to
// the first other byte; no digits give 0. Digits accumulate modulo 2^32, so an out-of-range
// number wraps to its low 32 bits, as the classic 32-bit-long atol loop does on Windows.
// Reads only the bytes of `text`: data without a terminator cannot run past its end.
std::int32_t Atol(std::string_view text);

}  // namespace kestrove::common

// Decimal text to number as atol reads it: the one table for every caller (the language
// selection's registry value, the language file's numbers).

#include <gtest/gtest.h>

#include <climits>
#include <string_view>

#include "common/Atol.h"

namespace kestrove::common {
namespace {

TEST(Atol, ReadsLikeTheClassic32BitLoop) {
    const std::pair<std::string_view, std::int32_t> kCases[] = {
        {"2052", 2052},
        {"  -5", -5},
        {"1041xyz", 1041},
        {"abc", 0},
        {"", 0},
        {"+7", 7},
        {"\t\n\v\f\r 3", 3},
        {"- 5", 0},
        {"+-5", 0},
        {"0x10", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},  // wraps to the low 32 bits
        {"4294967297", 1},          // 2^32 + 1
        {"-4294967295", 1},
        {"100000000000000000000", 1661992960},  // 10^20 mod 2^32
    };
    for (const auto& [text, expected] : kCases) {
        EXPECT_EQ(Atol(text), expected) << ::testing::PrintToString(text);
    }
}

TEST(Atol, StopsAtTheEndOfItsTextWithoutATerminator) {
    const char digits[] = {'1', '2', '3', '4'};  // no terminator, and more digits follow
    EXPECT_EQ(Atol(std::string_view(digits, 2)), 12);
    EXPECT_EQ(Atol(std::string_view(digits, 0)), 0);
}

}  // namespace
}  // namespace kestrove::common

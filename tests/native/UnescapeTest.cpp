#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/Unescape.h"

namespace kestrove::i18n {
namespace {

// The oracle: the escape rules as ten find-and-replace passes. Each pass keeps replacing the
// first occurrence, searching again from the start, until its pattern is gone. It parks
// escaped escapes on byte 0x01, so it is the reference only for values without that byte.
std::string ReferenceUnescape(std::string value) {
    static const std::pair<std::string_view, std::string_view> kPasses[] = {
        {"\\\\r", "\x01"}, {"\\r", "\r"}, {"\x01", "\\\\r"},  //
        {"\\\\n", "\x01"}, {"\\n", "\n"}, {"\x01", "\\\\n"},  //
        {"\\\\t", "\x01"}, {"\\t", "\t"}, {"\x01", "\\\\t"},  //
        {"\\\\", "\\"},
    };
    for (const auto& [pattern, replacement] : kPasses) {
        for (std::size_t at = value.find(pattern); at != std::string::npos;
             at = value.find(pattern)) {
            value.replace(at, pattern.size(), replacement);
        }
    }
    return value;
}

TEST(UnescapeTest, NamedExamples) {
    const std::pair<std::string_view, std::string_view> kCases[] = {
        {R"(A\nB)", "A\nB"},
        {R"(A\\nB)", R"(A\nB)"},
        {R"(C:\\\\dir)", R"(C:\dir)"},
        {R"(50\%)", R"(50\%)"},
        {R"(\r\n\t)", "\r\n\t"},
        {R"(\\\\\r)", R"(\r)"},
        {R"(end\)", R"(end\)"},
        {"\xE9\xFF\x7F", "\xE9\xFF\x7F"},
        // A real 0x01 is data, never a marker: it stays, and backslashes before it act as
        // before any other byte.
        {"a\x01z", "a\x01z"},
        {"\\\x01", "\\\x01"},
        {"\\\\\x01\\n", "\\\x01\n"},
    };
    for (const auto& [input, expected] : kCases) {
        EXPECT_EQ(Unescape(input), expected) << "input: " << testing::PrintToString(input);
    }
}

TEST(UnescapeTest, MatchesReferenceOnEveryShortString) {
    constexpr char kAlphabet[] = {'\\', 'r', 'n', 't', 'x'};
    constexpr std::size_t kLetters = sizeof kAlphabet;
    constexpr std::size_t kMaxLength = 9;
    for (std::size_t length = 0; length <= kMaxLength; ++length) {
        std::vector<std::size_t> digits(length, 0);
        std::string input(length, kAlphabet[0]);
        while (true) {
            ASSERT_EQ(Unescape(input), ReferenceUnescape(input))
                << "input: " << testing::PrintToString(input);
            // Next string of this length, odometer style.
            std::size_t i = 0;
            for (; i < length && ++digits[i] == kLetters; ++i) {
                digits[i] = 0;
                input[i] = kAlphabet[0];
            }
            if (i == length) break;
            input[i] = kAlphabet[digits[i]];
        }
    }
}

TEST(UnescapeTest, MatchesReferenceOnRandomLongerStrings) {
    // Biased towards backslashes so long runs and escapes are common.
    constexpr char kAlphabet[] = {'\\', '\\', '\\', 'r', 'n', 't', 'x', 'A', ' ', '%'};
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string input(10 + next() % 60, ' ');
        for (char& c : input) c = kAlphabet[next() % sizeof kAlphabet];
        ASSERT_EQ(Unescape(input), ReferenceUnescape(input))
            << "input: " << testing::PrintToString(input);
    }
}

// Quadratic find-and-replace needs minutes for this; a single pass takes milliseconds.
TEST(UnescapeTest, LargeValueWithManyEscapes) {
    std::string input;
    std::string expected;
    for (int i = 0; i < 200000; ++i) {
        input += R"(abc\n)";
        expected += "abc\n";
    }
    ASSERT_EQ(input.size(), 1000000u);
    EXPECT_EQ(Unescape(input), expected);
}

}  // namespace
}  // namespace kestrove::i18n

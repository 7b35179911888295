// The rules a new PIN must pass, and the PIN dialog's rules while the user types.

#include <gtest/gtest.h>

#include "common/Secret.h"
#include "token/PinRules.h"

namespace kestrove::token {
namespace {

TEST(PinRules, CheckNewPin) {
    const std::pair<std::string, PinVerdict> kCases[] = {
        // The factory PIN, before the other rules look at it (its sum matches neither).
        {"451307", PinVerdict::FactoryPin},
        {"4513070", PinVerdict::Accepted},
        {"451307 ", PinVerdict::Accepted},
        // One character repeated, at the shortest and longest lengths.
        {"000000", PinVerdict::SameCharacter},
        {"zzzzzzzzzzzzzzz", PinVerdict::SameCharacter},
        // Bytes that average to the first one: 5, then 4 and 6, each twice.
        {"546546", PinVerdict::SameCharacter},
        {"564465", PinVerdict::SameCharacter},
        // Runs rising or falling by one, digits and letters.
        {"123456", PinVerdict::Consecutive},
        {"abcdefghijklmno", PinVerdict::Consecutive},
        {"987654", PinVerdict::Consecutive},
        {"FEDCBA", PinVerdict::Consecutive},
        // The first byte and the sum of a rising run, the rest out of order.
        {"165432", PinVerdict::Consecutive},
        {"1a1111", PinVerdict::Accepted},
        // Nothing of the kind.
        {"802413", PinVerdict::Accepted},
        {"Pr1v4te!", PinVerdict::Accepted},
        {"aaaaab", PinVerdict::Accepted},
        // Bytes above 0x7F count as negative: six 0xFF sum to 6 * -1, the first byte times six.
        {std::string(6, '\xFF'), PinVerdict::SameCharacter},
        // 0x80 then a run falling through the wrap: -128, then 127 counts as 127, not -129.
        {"\x80\x7F\x7E\x7D\x7C\x7B", PinVerdict::Accepted},
        {"\x85\x84\x83\x82\x81\x80", PinVerdict::Consecutive},
    };
    for (const auto& [pin, verdict] : kCases) {
        EXPECT_EQ(CheckNewPin(pin), verdict) << ::testing::PrintToString(pin);
    }
}

TEST(PinRules, OkIsEnabledForTwoEqualEntriesOfSixToFifteen) {
    struct Case {
        const char* pin;
        const char* confirmation;
        bool enabled;
    };
    const Case kCases[] = {
        {"", "", false},
        {"12345", "12345", false},
        {"802413", "802413", true},
        {"802413", "802414", false},
        {"802413", "8024130", false},
        {"abcdefghijklmno", "abcdefghijklmno", true},
        {"abcdefghijklmnop", "abcdefghijklmnop", false},
        {"Secret", "secret", false},  // letter case counts
        {"802413", "", false},
        {"", "802413", false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(PinEntriesAcceptable(c.pin, c.confirmation), c.enabled)
            << c.pin << " / " << c.confirmation;
    }
}

TEST(PinRules, OkJudgesTheLengthFirstThenTheEquality) {
    EXPECT_EQ(JudgePinEntries("11111", "11111"), PinEntryOutcome::BadLength);
    EXPECT_EQ(JudgePinEntries("1234567890123456", "x"), PinEntryOutcome::BadLength);
    EXPECT_EQ(JudgePinEntries("12345", "999999"), PinEntryOutcome::BadLength)
        << "the confirmation's length is not looked at on its own";
    EXPECT_EQ(JudgePinEntries("802413", "802414"), PinEntryOutcome::Differ);
    EXPECT_EQ(JudgePinEntries("802413", ""), PinEntryOutcome::Differ);
    EXPECT_EQ(JudgePinEntries("802413", "802413"), PinEntryOutcome::Accept);
}

TEST(Secret, WipesItsBytesAndCutsAtItsRoom) {
    common::Secret secret("802413");
    const char* bytes = secret.CStr();
    secret.Wipe();
    EXPECT_TRUE(secret.Empty());
    EXPECT_EQ(std::string(bytes, 6), std::string(6, '\0')) << "the same room, zeroed";
    secret.Assign(std::string(100, 'x'));
    EXPECT_EQ(secret.Size(), common::Secret::kCapacity);
}

}  // namespace
}  // namespace kestrove::token

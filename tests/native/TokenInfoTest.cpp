// What the token tells about itself: the user PIN's state from CK_TOKEN_INFO's flags, and
// its blank-padded text fields made fit to show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "token/TokenInfo.h"

namespace kestrove::token {
namespace {

TEST(TokenInfo, PinStateIsTheMostUrgentFlagThatIsSet) {
    constexpr CK_FLAGS kInit = CKF_USER_PIN_INITIALIZED;
    constexpr CK_FLAGS kAllWarnings = CKF_USER_PIN_LOCKED | CKF_USER_PIN_FINAL_TRY |
                                      CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_TO_BE_CHANGED;
    // Flags of the token and of the SO PIN, which say nothing about the user's PIN.
    constexpr CK_FLAGS kOthers = CKF_RNG | CKF_LOGIN_REQUIRED | CKF_TOKEN_INITIALIZED |
                                 CKF_SO_PIN_LOCKED | CKF_SO_PIN_FINAL_TRY | CKF_SO_PIN_COUNT_LOW |
                                 CKF_SO_PIN_TO_BE_CHANGED;
    struct Case {
        CK_FLAGS flags;
        PinState state;
        const char* word;
    };
    const Case kCases[] = {
        {0, PinState::NotInitialized, "not-initialized"},
        // A PIN that was never set cannot be locked or low: that comes first.
        {kAllWarnings | kOthers, PinState::NotInitialized, "not-initialized"},
        {kInit | kAllWarnings, PinState::Locked, "locked"},
        {kInit | CKF_USER_PIN_LOCKED, PinState::Locked, "locked"},
        {kInit | CKF_USER_PIN_FINAL_TRY | CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_TO_BE_CHANGED,
         PinState::FinalTry, "final-try"},
        {kInit | CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_TO_BE_CHANGED, PinState::CountLow,
         "count-low"},
        {kInit | CKF_USER_PIN_TO_BE_CHANGED, PinState::ToBeChanged, "to-be-changed"},
        {kInit, PinState::Ok, "ok"},
        {kInit | kOthers, PinState::Ok, "ok"},
        // Bits no flag uses yet.
        {kInit | 0xFF000000UL, PinState::Ok, "ok"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(PinStateOf(c.flags), c.state) << std::hex << "flags 0x" << c.flags;
        EXPECT_EQ(PinStateWord(PinStateOf(c.flags)), c.word) << std::hex << "flags 0x" << c.flags;
    }
}

TEST(TokenInfo, PaddedFieldShowsItsTextWithoutThePadding) {
    struct Case {
        std::string field;  // exactly the bytes the module filled in
        std::string text;
    };
    const Case kCases[] = {
        {"Kestrove Token" + std::string(18, ' '), "Kestrove Token"},
        {std::string(32, ' '), ""},
        {"", ""},
        // A 16-byte field filled to the last byte has no padding and no terminator.
        {"0123456789ABCDEF", "0123456789ABCDEF"},
        // Only the end is padding: leading and inner blanks belong to the text.
        {"  two  words    ", "  two  words"},
        // Zero-filled like a C string, alone or after blanks.
        {std::string("abc\0\0\0\0\0", 8), "abc"},
        {std::string("abc \0 \0  ", 9), "abc"},
        // Anything else that is not printable ASCII shows as '?', one per byte.
        {std::string("ab\0cd   ", 8), "ab?cd"},
        {"Schl\xC3\xBCssel       ", "Schl??ssel"},
        {"tab\tline\nend\x7F\x80\xFF ", "tab?line?end???"},
        {"~ and !", "~ and !"},
    };
    for (const Case& c : kCases) {
        // A buffer of exactly the field's size, so a read past it is caught by the sanitizers.
        const std::vector<unsigned char> field(c.field.begin(), c.field.end());
        EXPECT_EQ(PaddedFieldText(field.data(), field.size()), c.text)
            << ::testing::PrintToString(c.field);
    }
    EXPECT_EQ(PaddedFieldText(nullptr, 0), "");
}

}  // namespace
}  // namespace kestrove::token

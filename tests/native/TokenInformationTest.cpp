// The Token information command on the fake module: the tokens are read while the wait window
// shows, every session is gone before the dialog opens, and the dialog gets what was read and
// when; then the words the dialog and the console report use for a token.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/native/TokenFixture.h"
#include "token/TokenInformation.h"
#include "token/posix/GnuTlsCertificateDecoder.h"

namespace kestrove::token {
namespace {

using kestrove::testing::English;
using kestrove::testing::TokenFixture;
using Strings = std::vector<std::string>;

// The message shown when no token can be read, whether the slot list came back empty or every
// listed token was gone.
const char kNoToken[] = "Error: Can't Connect to Token. Make Sure You have inserted Token.";
const char kWait[] = "ShowWait Reading the token...";
// A fixed request time, handed to ShowTokenInformation so that the dialog's shownAt can be
// compared exactly.
const UtcTime kNow =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 13} + std::chrono::hours{8};

// The reading of one token without certificates, in session `session`.
Strings ReadingOf(CK_SLOT_ID slot, CK_SESSION_HANDLE session) {
    const std::string s = std::to_string(session);
    // One token's reading in order: its info first, then a session opened with flags 0x4
    // (CKF_SERIAL_SESSION without CKF_RW_SESSION), the certificate search, and the session closed
    // before the next token is read.
    return {"C_GetTokenInfo " + std::to_string(slot),
            "C_OpenSession " + std::to_string(slot) + " 0x4",
            "C_FindObjectsInit " + s + " certificates",
            "C_FindObjects " + s + " 16",
            "C_FindObjectsFinal " + s,
            "C_CloseSession " + s};
}
// Returns head with tail appended; head is taken by value, so the caller's list is left untouched.
Strings Then(Strings head, const Strings& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class Information : public TokenFixture {
  public:
    // Runs the command with the fixture's module and prompts, the English catalogue, the decoder
    // and the fixed time.
    void Show() { ShowTokenInformation(module, prompts, English(), decoder, kNow); }
    GnuTlsCertificateDecoder decoder;
};

TEST_F(Information, ReadsEveryTokenWhileWaitingThenShowsThemWithTheRequestsTime) {
    token.slots = {4, 9};
    Show();
    // The slot list is asked for twice, first for the count with a null list and then filled; the
    // wait window opens only after that, each token is read in full before the next, and the wait
    // ends before the dialog. From skips the binding calls logged earlier.
    EXPECT_EQ(
        From("C_GetSlotList"),
        Then({"C_GetSlotList present null 0", "C_GetSlotList present list 2", kWait},
             Then(ReadingOf(4, 31), Then(ReadingOf(9, 32), {"EndWait", "TokenInformation 2"}))));
    ASSERT_EQ(prompts.shownTokens.size(), 2u);
    EXPECT_EQ(prompts.shownTokens[0].slot, 4u) << "the first the other requests act on";
    EXPECT_EQ(prompts.shownTokens[0].serial, "FAKE4");
    EXPECT_EQ(prompts.shownTokens[1].slot, 9u);
    EXPECT_EQ(prompts.shownAt, kNow);
    // No session is still open once the dialog shows.
    EXPECT_EQ(token.openSessions, 0);
    // The command leaves the module bound for later requests.
    EXPECT_TRUE(module.Ready());
}

TEST_F(Information, TokenTakenOutBeforeItWasReadIsLeftOut) {
    token.slots = {4, 9};
    // A token reported not present when its info is asked for is dropped, and the other token is
    // still shown.
    token.tokenInfoResults = {{4, CKR_TOKEN_NOT_PRESENT}};
    Show();
    EXPECT_EQ(log.back(), "TokenInformation 1");
    ASSERT_EQ(prompts.shownTokens.size(), 1u);
    EXPECT_EQ(prompts.shownTokens[0].slot, 9u);
}

TEST_F(Information, AllTokensTakenOutBetweenTheListAndTheReadingIsNoToken) {
    token.slots = {4, 9};
    token.tokenInfoResults = {{4, CKR_DEVICE_REMOVED}, {9, CKR_TOKEN_NOT_PRESENT}};
    Show();
    // Both failure codes count as a token taken out: no session opens, and the no-token error
    // replaces the dialog.
    EXPECT_EQ(From(kWait),
              (Strings{kWait, "C_GetTokenInfo 4", "C_GetTokenInfo 9", "EndWait", kNoToken}));
    EXPECT_EQ(Count("TokenInformation"), 0);
}

TEST_F(Information, NoTokenOrNoModuleEndsBeforeTheWait) {
    token.slots.clear();
    Show();
    // An empty slot list ends the command right after the count query, with no wait window.
    EXPECT_EQ(From("C_GetSlotList"), (Strings{"C_GetSlotList present null 0", kNoToken}));

    log.clear();
    // Release drops the binding so that Show must bind again, and with no module present that load
    // fails.
    module.Release();
    libraries.present.clear();
    Show();
    EXPECT_EQ(log.back(), "Error: Failed to load PKCS#11 library, please check your installation!");
    EXPECT_EQ(Count("ShowWait"), 0);
    EXPECT_EQ(Count("TokenInformation"), 0);
}

TEST_F(Information, CertificatesThatCannotBeReadStillShowTheToken) {
    // Failing to open a session only marks the token's certificate listing as SessionFailed; the
    // token is still shown.
    token.openSessionResult = CKR_SESSION_COUNT;
    Show();
    EXPECT_EQ(log.back(), "TokenInformation 1");
    ASSERT_EQ(prompts.shownTokens.size(), 1u);
    EXPECT_EQ(prompts.shownTokens[0].listing, CertificateListing::SessionFailed);
}

TEST(PinStateText, EachStateInWords) {
    const std::pair<PinState, const char*> kCases[] = {
        {PinState::NotInitialized, "not set; only Initialize can set it"},
        {PinState::Locked, "locked; only Initialize can make the token usable again"},
        {PinState::FinalTry, "one try left before it locks"},
        {PinState::CountLow, "a wrong PIN was entered; few tries are left"},
        {PinState::ToBeChanged, "must be changed before use"},
        {PinState::Ok, "OK"},
    };
    for (const auto& [state, words] : kCases) EXPECT_EQ(PinStateText(state, English()), words);
}

TEST(DescribeToken, OneLineForEachField) {
    TokenDescription token;
    token.label = "Anna's token";
    token.manufacturer = "Tarn";
    token.model = "T-2";
    token.serial = "0042";
    token.flags = CKF_USER_PIN_INITIALIZED | CKF_USER_PIN_FINAL_TRY;
    // One line per field, and the PIN line gives the words for the state taken from the flags:
    // initialised, with a final try left.
    EXPECT_EQ(DescribeToken(token, English()),
              (Strings{"Label: Anna's token", "Manufacturer: Tarn", "Model: T-2",
                       "Serial number: 0042", "PIN: one try left before it locks"}));
    // A field is put into its line as it is, never read as a pattern.
    token.label = "100%s %d";
    // The label's percent signs are copied literally, and nothing formats them.
    EXPECT_EQ(DescribeToken(token, English()).front(), "Label: 100%s %d");
}

}  // namespace
}  // namespace kestrove::token

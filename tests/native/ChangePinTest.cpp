// The Change PIN command on the fake module: the calls SetPin makes and what each result means,
// the message for each outcome, and the procedure with its prompts, in order.

#include <gtest/gtest.h>

#include "tests/native/TokenFixture.h"
#include "token/ChangePin.h"

namespace kestrove::token {
namespace {

using kestrove::testing::English;
using kestrove::testing::TokenFixture;
using Strings = std::vector<std::string>;

// The calls one successful SetPin makes on the fake, as it logs them. It opens a session on slot 7
// with flags 0x6, sets the PIN through session 31 with both PINs' lengths (6 and 6 bytes here),
// then closes that session.
const Strings kSetPinCalls = {"C_OpenSession 7 0x6", "C_SetPIN 31 6 6", "C_CloseSession 31"};
// Appends tail to a copy of head, so shared call lists can be extended per case without being
// changed.
Strings Then(Strings head, const Strings& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// One SetPin outcome. arrange sets up the fake token before the module loads, and outcome, result
// and log are what SetPin must report and call.
struct SetPinCase {
    const char* name;
    void (*arrange)(fakes::FakeToken&);
    PinChange outcome;
    CK_RV result;
    Strings log;  // from the loader's last call on
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const SetPinCase& c, std::ostream* os) { *os << c.name; }

// Flags of a token ready for login. The wrong-PIN cases add the PIN counter flags on top of them.
const CK_FLAGS kUsable = CKF_TOKEN_INITIALIZED | CKF_USER_PIN_INITIALIZED | CKF_LOGIN_REQUIRED;

// In these cases C_GetTokenInfo follows only a CKR_PIN_INCORRECT result, and other codes map
// straight to an outcome. A missing C_SetPIN or C_CloseSession entry fails with
// CKR_FUNCTION_NOT_SUPPORTED before any session opens.
const SetPinCase kSetPins[] = {
    {"changed", [](fakes::FakeToken&) {}, PinChange::Changed, CKR_OK, kSetPinCalls},
    // After a refused current PIN the token's flags, read after the session has gone, say
    // how many tries are left.
    {"wrong_pin_count_low",
     [](fakes::FakeToken& t) {
         t.setPinResult = CKR_PIN_INCORRECT;
         t.tokenFlags = kUsable | CKF_USER_PIN_COUNT_LOW;
     },
     PinChange::WrongPinCountLow, CKR_PIN_INCORRECT, Then(kSetPinCalls, {"C_GetTokenInfo 7"})},
    {"wrong_pin_final_try",
     [](fakes::FakeToken& t) {
         t.setPinResult = CKR_PIN_INCORRECT;
         // With COUNT_LOW also set, FINAL_TRY decides the outcome.
         t.tokenFlags = kUsable | CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_FINAL_TRY;
     },
     PinChange::WrongPinFinalTry, CKR_PIN_INCORRECT, Then(kSetPinCalls, {"C_GetTokenInfo 7"})},
    {"wrong_pin_locks_it",
     [](fakes::FakeToken& t) {
         t.setPinResult = CKR_PIN_INCORRECT;
         // LOCKED together with FINAL_TRY gives Locked, so the lock outranks the final try, just
         // as the final try outranks COUNT_LOW above.
         t.tokenFlags = kUsable | CKF_USER_PIN_FINAL_TRY | CKF_USER_PIN_LOCKED;
     },
     PinChange::Locked, CKR_PIN_INCORRECT, Then(kSetPinCalls, {"C_GetTokenInfo 7"})},
    {"wrong_pin_no_flags", [](fakes::FakeToken& t) { t.setPinResult = CKR_PIN_INCORRECT; },
     PinChange::WrongPin, CKR_PIN_INCORRECT, Then(kSetPinCalls, {"C_GetTokenInfo 7"})},
    {"wrong_pin_token_information_fails",
     [](fakes::FakeToken& t) {
         t.setPinResult = CKR_PIN_INCORRECT;
         t.tokenFlags = kUsable | CKF_USER_PIN_LOCKED;
         // C_GetTokenInfo for slot 7 fails, so the LOCKED flag is never seen. The outcome falls
         // back to plain WrongPin, while the result still carries CKR_PIN_INCORRECT.
         t.tokenInfoResults = {{7, CKR_DEVICE_REMOVED}};
     },
     PinChange::WrongPin, CKR_PIN_INCORRECT, Then(kSetPinCalls, {"C_GetTokenInfo 7"})},
    {"already_locked", [](fakes::FakeToken& t) { t.setPinResult = CKR_PIN_LOCKED; },
     PinChange::Locked, CKR_PIN_LOCKED, kSetPinCalls},
    {"no_user_pin_yet",
     [](fakes::FakeToken& t) { t.setPinResult = CKR_USER_PIN_NOT_INITIALIZED; },
     PinChange::NoPin, CKR_USER_PIN_NOT_INITIALIZED, kSetPinCalls},
    {"new_pin_length_refused", [](fakes::FakeToken& t) { t.setPinResult = CKR_PIN_LEN_RANGE; },
     PinChange::Failed, CKR_PIN_LEN_RANGE, kSetPinCalls},
    {"vendor_error", [](fakes::FakeToken& t) { t.setPinResult = 0x80000123; }, PinChange::Failed,
     0x80000123, kSetPinCalls},
    {"session_does_not_open",
     [](fakes::FakeToken& t) { t.openSessionResult = CKR_TOKEN_NOT_PRESENT; },
     PinChange::Failed,
     CKR_TOKEN_NOT_PRESENT,
     {"C_OpenSession 7 0x6"}},
    {"no_set_pin_entry",
     [](fakes::FakeToken& t) { t.nullEntries = {"C_SetPIN"}; },
     PinChange::Failed,
     CKR_FUNCTION_NOT_SUPPORTED,
     {}},
    {"no_close_entry_opens_nothing",
     [](fakes::FakeToken& t) { t.nullEntries = {"C_CloseSession"}; },
     PinChange::Failed,
     CKR_FUNCTION_NOT_SUPPORTED,
     {}},
};

// gtest builds a fresh fixture for each case, so each has its own fake token, module and log.
class SetPinOutcomes : public TokenFixture, public ::testing::WithParamInterface<SetPinCase> {};

TEST_P(SetPinOutcomes, CallsInOrderAndSaysWhatHappened) {
    const SetPinCase& c = GetParam();
    // The case changes the fake first, so the change is in place when the module binds.
    c.arrange(token);
    // Load succeeds even with a null C_SetPIN or C_CloseSession entry; SetPin is the one that
    // refuses.
    ASSERT_EQ(module.Load(), BindResult::Ready);
    // Cleared after loading, so the expected log starts at SetPin's own calls.
    log.clear();
    const common::Secret current("802413");
    const common::Secret newPin("Nq7w2k");
    // Slot 7 is the slot in the expected C_OpenSession and C_GetTokenInfo lines.
    const PinChangeResult result = SetPin(*module.Standard(), 7, current, newPin);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.result, c.result);
    EXPECT_EQ(log, c.log);
    // Every session that was opened must be closed again, whatever the outcome.
    EXPECT_EQ(token.openSessions, 0);
    // The PIN bytes are checked only when C_SetPIN was reached.
    if (Count("C_SetPIN") == 1) {
        ASSERT_EQ(token.setPins.size(), 1u);
        EXPECT_EQ(token.setPins[0].current, "802413");
        EXPECT_EQ(token.setPins[0].newPin, "Nq7w2k");
    }
    EXPECT_EQ(current.Text(), "802413") << "the PINs are only read";
}

INSTANTIATE_TEST_SUITE_P(Token, SetPinOutcomes, ::testing::ValuesIn(kSetPins),
                         [](const auto& info) { return std::string(info.param.name); });

// Exactly the PIN's bytes, with their length: no terminator, nothing cut at a NUL-free limit.
TEST_F(TokenFixture, SetPinHandsOverExactlyThePinBytes) {
    ASSERT_EQ(module.Load(), BindResult::Ready);
    // The current PIN is 7 bytes (a, blank, b, a three-byte non-ASCII sequence, !) and the new one
    // 15. So C_SetPIN must log lengths 7 and 15, and the session must open on slot 3.
    const common::Secret current("a b\xE4\xB8\xAD!");
    const common::Secret newPin(std::string(15, 'Z'));
    EXPECT_EQ(SetPin(*module.Standard(), 3, current, newPin).outcome, PinChange::Changed);
    ASSERT_EQ(token.setPins.size(), 1u);
    EXPECT_EQ(token.setPins[0].current, "a b\xE4\xB8\xAD!");
    EXPECT_EQ(token.setPins[0].newPin, std::string(15, 'Z'));
    EXPECT_EQ(Count("C_SetPIN 31 7 15"), 1);
    EXPECT_EQ(Count("C_OpenSession 3 0x6"), 1);
}

// A failure shows the module's code as 0x with at least eight uppercase hex digits, zero-padded,
// so CKR_PIN_LEN_RANGE shows as 0x000000A2. Even Failed with CKR_OK shows its number.
TEST(PinChangeMessage, OneForEachOutcomeAndTheModulesNumberForAFailure) {
    const std::pair<PinChangeResult, std::string> kCases[] = {
        {{PinChange::Changed, CKR_OK}, "The PIN has been changed."},
        {{PinChange::WrongPin, CKR_PIN_INCORRECT},
         "The current PIN is wrong. Check it and try again."},
        {{PinChange::WrongPinCountLow, CKR_PIN_INCORRECT},
         "The current PIN is wrong. Only a few tries are left: when they are used up, the PIN "
         "locks."},
        {{PinChange::WrongPinFinalTry, CKR_PIN_INCORRECT},
         "The current PIN is wrong. Only one try is left: if the next PIN is wrong too, the PIN "
         "locks."},
        {{PinChange::Locked, CKR_PIN_LOCKED},
         "The PIN is locked. Only Initialize can make the token usable again, and Initialize "
         "deletes all the certificates on the token."},
        {{PinChange::NoPin, CKR_USER_PIN_NOT_INITIALIZED},
         "The token has no PIN to change yet. Only Initialize can set one, and Initialize "
         "deletes all the certificates on the token."},
        {{PinChange::Failed, CKR_PIN_LEN_RANGE},
         "The PIN could not be changed (error 0x000000A2)."},
        {{PinChange::Failed, 0xFFFFFFFF}, "The PIN could not be changed (error 0xFFFFFFFF)."},
        {{PinChange::Failed, CKR_OK}, "The PIN could not be changed (error 0x00000000)."},
    };
    for (const auto& [result, message] : kCases) {
        EXPECT_EQ(PinChangeMessage(result, English()), message);
    }
    // Where CK_RV is 64 bits wide a module can return more than eight digits; all are shown.
    if constexpr (sizeof(CK_RV) > 4) {
        // Checked only where CK_RV is wider than 32 bits: all sixteen digits must be shown, not
        // cut to eight.
        const PinChangeResult wide{PinChange::Failed, static_cast<CK_RV>(0xFEDCBA9876543210ULL)};
        EXPECT_EQ(PinChangeMessage(wide, English()),
                  "The PIN could not be changed (error 0xFEDCBA9876543210).");
    }
}

// Lines the fake prompts log for each message and the wait box, as ChangePin must show them.
const char kNoToken[] = "Error: Can't Connect to Token. Make Sure You have inserted Token.";
const char kWait[] = "ShowWait Changing the PIN...DO NOT remove the token!";
const char kChanged[] = "Information: The PIN has been changed.";
// The slot list is read twice, first for the count with a null list and then into a list of that
// size. kAsked adds the dialog that asks for the PINs, titled with the tool's name.
const Strings kSlotLists = {"C_GetSlotList present null 0", "C_GetSlotList present list 1"};
const Strings kAsked = Then(kSlotLists, {"AskPinChange Token tool"});

// arrange gets the whole fixture, so a case can change the fake token or the prompt answers.
struct RequestCase {
    const char* name;
    void (*arrange)(TokenFixture&);
    Strings log;  // from the first C_GetSlotList on
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

const RequestCase kRequests[] = {
    {"changed", [](TokenFixture&) {},
     Then(kAsked, Then({kWait}, Then(kSetPinCalls, {"EndWait", kChanged})))},
    {"wrong_pin_final_try",
     [](TokenFixture& f) {
         // tokenFlags is or-ed, so the fixture's usual flags stay and only FINAL_TRY is added.
         f.token.setPinResult = CKR_PIN_INCORRECT;
         f.token.tokenFlags |= CKF_USER_PIN_FINAL_TRY;
     },
     Then(kAsked,
          Then({kWait}, Then(kSetPinCalls,
                             {"C_GetTokenInfo 7", "EndWait",
                              "Error: The current PIN is wrong. Only one try is left: if the next "
                              "PIN is wrong too, the PIN locks."})))},
    {"module_error_with_its_number",
     [](TokenFixture& f) { f.token.setPinResult = CKR_DEVICE_ERROR; },
     Then(kAsked, Then({kWait}, Then(kSetPinCalls, {"EndWait",
                                                    "Error: The PIN could not be changed (error "
                                                    "0x00000030)."})))},
    {"session_fails", [](TokenFixture& f) { f.token.openSessionResult = CKR_TOKEN_NOT_RECOGNIZED; },
     Then(kAsked, {kWait, "C_OpenSession 7 0x6", "EndWait",
                   "Error: The PIN could not be changed (error 0x000000E1)."})},
    {"two_tokens_the_first_is_changed",
     [](TokenFixture& f) {
         // With two slots present, the first one listed, 4, is the one changed, and only one PIN
         // dialog is shown.
         f.token.slots = {4, 2};
     },
     {"C_GetSlotList present null 0", "C_GetSlotList present list 2", "AskPinChange Token tool",
      kWait, "C_OpenSession 4 0x6", "C_SetPIN 31 6 6", "C_CloseSession 31", "EndWait", kChanged}},
    // The slots are found as Initialize finds them, before anything is asked.
    {"no_token",
     [](TokenFixture& f) { f.token.slots.clear(); },
     {"C_GetSlotList present null 0", kNoToken}},
    {"slot_list_fails",
     [](TokenFixture& f) { f.token.firstSlotListResult = CKR_DEVICE_ERROR; },
     {"C_GetSlotList present null 0", kNoToken}},
    {"absurd_slot_count_is_out_of_memory",
     [](TokenFixture& f) { f.token.reportedCount = 0x08000000; },
     {"C_GetSlotList present null 0", "Error: Can't allocate enough memory!"}},
    // Nothing reaches the module once the dialog is cancelled or the new PIN refused.
    {"cancelled", [](TokenFixture& f) { f.prompts.pinChangeGiven = false; }, kAsked},
    {"factory_pin", [](TokenFixture& f) { f.prompts.changedPin = "451307"; },
     Then(kAsked, {"Error: Please don't use 451307 as password!"})},
    {"same_character", [](TokenFixture& f) { f.prompts.changedPin = "7777777"; },
     Then(kAsked, {"Error: Please don't use same charactor as password!"})},
    {"consecutive", [](TokenFixture& f) { f.prompts.changedPin = "abcdef"; },
     Then(kAsked, {"Error: Please don't use continuous charactor as password!"})},
    {"equal_to_the_current", [](TokenFixture& f) { f.prompts.changedPin = f.prompts.currentPin; },
     Then(kAsked, {"Error: The new PIN is the same as the current one. Please choose a "
                   "different PIN."})},
    // The rules every new PIN is held to come first, even when it is also the current one.
    {"factory_pin_equal_to_the_current",
     [](TokenFixture& f) { f.prompts.changedPin = f.prompts.currentPin = "451307"; },
     Then(kAsked, {"Error: Please don't use 451307 as password!"})},
};

class ChangePinRequests : public TokenFixture, public ::testing::WithParamInterface<RequestCase> {};

// Checks the whole visible sequence from the first slot list call on. It also checks that no
// session stays open, that every C_SetPIN reached the token, that the binding survives with no
// C_Finalize, and that no line shows either PIN.
TEST_P(ChangePinRequests, ShowAndCallExactlyThis) {
    const RequestCase& c = GetParam();
    // Applied before ChangePin runs, since ChangePin binds the module itself.
    c.arrange(*this);
    ChangePin(module, prompts, English(), "Token tool");
    EXPECT_EQ(From("C_GetSlotList"), c.log);
    EXPECT_EQ(token.openSessions, 0);
    EXPECT_EQ(token.setPins.size(), static_cast<std::size_t>(Count("C_SetPIN")));
    EXPECT_TRUE(module.Ready()) << "the binding stays after every outcome";
    EXPECT_EQ(Count("C_Finalize"), 0);
    // The log holds prompts, messages and module calls alike, so this scans all of them.
    for (const std::string& line : log) {
        // The one message that names a PIN names the factory one, as the rules refuse it.
        if (line == "Error: Please don't use 451307 as password!") continue;
        EXPECT_EQ(line.find(prompts.currentPin), std::string::npos) << line;
        EXPECT_EQ(line.find(prompts.changedPin), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Token, ChangePinRequests, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed C_Initialize ends ChangePin at binding. Its own message is the last line, and neither
// the slots nor the user are asked.
TEST_F(TokenFixture, ChangePinBindFailureShowsItsOwnMessageAndAsksNothing) {
    token.initializeResult = CKR_GENERAL_ERROR;
    ChangePin(module, prompts, English(), "Token tool");
    EXPECT_EQ(log.back(), "Error: Failed to Initialize PKCS#11 library!");
    EXPECT_EQ(Count("C_GetSlotList"), 0);
    EXPECT_EQ(Count("AskPinChange"), 0);
}

}  // namespace
}  // namespace kestrove::token

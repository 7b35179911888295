// The Initialize command on the fake module: every branch of the procedure with what it
// showed and called, in order, and the record the module received.

#include <gtest/gtest.h>

#include "tests/native/TokenFixture.h"
#include "token/InitializeToken.h"

namespace kestrove::token {
namespace {

using kestrove::testing::TokenFixture;
using Strings = std::vector<std::string>;

// These are the exact English messages the procedure logs, matched entry for entry.
const char kNoToken[] = "Error: Can't Connect to Token. Make Sure You have inserted Token.";
const char kWait[] = "ShowWait Initializing...DO NOT remove the token!";
const char kSuccess[] = "Information: Token is initialized successfully!";

// The name labels each test instance, arrange edits the fixture before the run, and log lists the
// expected entries.
struct RequestCase {
    const char* name;
    void (*arrange)(TokenFixture&);
    Strings log;  // from the first C_GetSlotList on
};

// Google Test prints a failing parameter through this, showing the case name rather than raw
// bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// Slots are listed in two calls: first with a null buffer to get the count, then with a list of
// that size. The unchanged fake reports one slot.
const Strings kSlotLists = {"C_GetSlotList present null 0", "C_GetSlotList present list 1"};
// The head is taken by value, so Then never alters the shared kSlotLists.
Strings Then(Strings head, const Strings& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// In the success row, the default slot 7 reaches ExtInitToken between the wait and EndWait. Rows
// for failures before the module ends at a message with no wait. Cancelled prompts end silently.
// The three refused PINs end right after AskNewPin.
const RequestCase kRequests[] = {
    {"success", [](TokenFixture&) {},
     Then(kSlotLists, {"Confirm", "AskNewPin", kWait, "ExtInitToken 7", "EndWait", kSuccess})},
    {"module_fails", [](TokenFixture& f) { f.token.extResult = 0x80000001; },
     Then(kSlotLists, {"Confirm", "AskNewPin", kWait, "ExtInitToken 7", "EndWait",
                       "Error: Failed to initialize Token!"})},
    {"no_token_ends_before_the_confirmation",
     [](TokenFixture& f) { f.token.slots.clear(); },
     {"C_GetSlotList present null 0", kNoToken}},
    {"slot_list_fails",
     [](TokenFixture& f) { f.token.firstSlotListResult = CKR_DEVICE_ERROR; },
     {"C_GetSlotList present null 0", kNoToken}},
    {"token_inserted_between_the_two_calls",
     [](TokenFixture& f) { f.token.insertedAfterCount = {9}; },
     {"C_GetSlotList present null 0", "C_GetSlotList present list 1", kNoToken}},
    {"two_tokens_first_slot_is_initialised",
     [](TokenFixture& f) {
         // The first listed slot is the one initialised, even though 2 is lower than 4.
         f.token.slots = {4, 2};
     },
     {"C_GetSlotList present null 0", "C_GetSlotList present list 2", "Confirm", "AskNewPin", kWait,
      "ExtInitToken 4", "EndWait", kSuccess}},
    // Nothing is allocated for a count no reader could have.
    {"absurd_slot_count_is_out_of_memory",
     [](TokenFixture& f) { f.token.reportedCount = 0x08000000; },
     {"C_GetSlotList present null 0", "Error: Can't allocate enough memory!"}},
    {"a_thousand_and_twenty_four_slots_are_still_listed",
     [](TokenFixture& f) { f.token.reportedCount = 1024; },
     {"C_GetSlotList present null 0", "C_GetSlotList present list 1024", "Confirm", "AskNewPin",
      kWait, "ExtInitToken 7", "EndWait", kSuccess}},
    {"confirmation_cancelled", [](TokenFixture& f) { f.prompts.confirms = false; },
     Then(kSlotLists, {"Confirm"})},
    {"pin_dialog_cancelled", [](TokenFixture& f) { f.prompts.pinGiven = false; },
     Then(kSlotLists, {"Confirm", "AskNewPin"})},
    {"factory_pin", [](TokenFixture& f) { f.prompts.pin = "451307"; },
     Then(kSlotLists, {"Confirm", "AskNewPin", "Error: Please don't use 451307 as password!"})},
    {"same_character", [](TokenFixture& f) { f.prompts.pin = "aaaaaaa"; },
     Then(kSlotLists,
          {"Confirm", "AskNewPin", "Error: Please don't use same charactor as password!"})},
    {"continuous_characters", [](TokenFixture& f) { f.prompts.pin = "987654"; },
     Then(kSlotLists,
          {"Confirm", "AskNewPin", "Error: Please don't use continuous charactor as password!"})},
};

class Requests : public TokenFixture, public ::testing::WithParamInterface<RequestCase> {};

// The log is compared from the first C_GetSlotList on, so the binding calls made before it do not
// matter.
TEST_P(Requests, ShowAndCallExactlyThis) {
    const RequestCase& c = GetParam();
    c.arrange(*this);
    InitializeToken(module, prompts, kestrove::testing::English(), "Token tool");
    EXPECT_EQ(From("C_GetSlotList"), c.log);
    // The fake records a received entry only when ExtInitToken was reached, so the count must be
    // one or zero to match.
    const bool reachedTheModule = Count("ExtInitToken") == 1;
    EXPECT_EQ(token.received.size(), reachedTheModule ? 1u : 0u);
    // Every outcome leaves the module bound and never finalises it.
    EXPECT_TRUE(module.Ready()) << "the binding stays after every outcome";
    EXPECT_EQ(Count("C_Finalize"), 0);
}

INSTANTIATE_TEST_SUITE_P(Token, Requests, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// The slot, label and SO PIN come from the fake token, while the user PIN is whatever the prompt
// returned.
TEST_F(TokenFixture, TheModuleReceivesTheWholeRecord) {
    prompts.pin = "Pr1v4te!";
    InitializeToken(module, prompts, kestrove::testing::English(), "Token tool");
    ASSERT_EQ(token.received.size(), 1u);
    const fakes::FakeToken::Received& r = token.received[0];
    EXPECT_EQ(r.slot, 7u);
    EXPECT_EQ(r.label, "Nimbo Token");
    EXPECT_EQ(r.soPin, "k3vorne");
    EXPECT_EQ(r.userPin, "Pr1v4te!");
    EXPECT_TRUE(r.unusedIsNull);
    // Bytes 0, 1, 20, 21, 22, 36, then the words at 24 and 28 in thousands.
    EXPECT_EQ(r.settings, (std::vector<std::uint8_t>{1, 0, 10, 10, 9, 3, 15, 10}));
    EXPECT_EQ(prompts.pinCaption, "Token tool") << "the PIN dialog takes the main caption";
}

// With no library present, binding fails before any slot listing or confirmation.
TEST_F(TokenFixture, BindFailureEndsTheRequestWithItsOwnMessage) {
    libraries.present.clear();
    InitializeToken(module, prompts, kestrove::testing::English(), "Token tool");
    EXPECT_EQ(log.back(), "Error: Failed to load PKCS#11 library, please check your installation!");
    EXPECT_EQ(Count("C_GetSlotList"), 0);
    EXPECT_EQ(Count("Confirm"), 0);
}

// The second request reuses the binding, so there is no Load or C_Initialize, but the slots are
// listed again with both calls.
TEST_F(TokenFixture, SecondRequestBindsNothingAgainButListsTheSlotsAgain) {
    InitializeToken(module, prompts, kestrove::testing::English(), "Token tool");
    log.clear();
    InitializeToken(module, prompts, kestrove::testing::English(), "Token tool");
    EXPECT_EQ(Count("Load"), 0);
    EXPECT_EQ(Count("C_Initialize"), 0);
    EXPECT_EQ(Count("C_GetSlotList"), 2);
    EXPECT_EQ(log.back(), kSuccess);
}

// A refused PIN ends the request: there is no second prompt and no wait is shown.
TEST_F(TokenFixture, RefusedPinDoesNotAskAgain) {
    prompts.pin = "451307";
    InitializeToken(module, prompts, kestrove::testing::English(), "Token tool");
    EXPECT_EQ(Count("AskNewPin"), 1);
    EXPECT_EQ(Count("ShowWait"), 0);
}

}  // namespace
}  // namespace kestrove::token

// Change PIN as a person goes through it, end to end under Wine, against the token simulator
// in the scenario's own prefix: the dialog and what it lets through, each outcome's message,
// and the PIN the simulator's token holds afterwards.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/TokenCommandTest.h"

namespace kestrove::e2e {
namespace {

const char kChanged[] = "The PIN has been changed.";
const char kCountLow[] =
    "The current PIN is wrong. Only a few tries are left: when they are used up, the PIN locks.";
const char kFinalTry[] =
    "The current PIN is wrong. Only one try is left: if the next PIN is wrong too, the PIN locks.";
const char kLocked[] =
    "The PIN is locked. Only Initialize can make the token usable again, and Initialize deletes "
    "all the certificates on the token.";
const char kSameAsCurrent[] =
    "The new PIN is the same as the current one. Please choose a different PIN.";

// The token every case starts from, unless it says otherwise.
const std::vector<std::string> kToken = {"label=Kept", "user_pin=k3y9Qm"};

struct Attempt {
    const char* current;
    const char* newPin;
    const char* message;
};

struct PinChangeCase {
    const char* name;
    std::vector<std::string> config;
    std::vector<std::string> state;
    std::vector<Attempt> attempts;  // one request each, in a row, on one run of the tool
    // The token afterwards: its PIN and the tries it has left ("<absent>": all), or, when
    // `untouched`, the state file exactly as it was.
    bool untouched = false;
    const char* userPin = "";
    const char* triesLeft = "";
    friend void PrintTo(const PinChangeCase& c, std::ostream* os) { *os << c.name; }
};

const PinChangeCase kPinChanges[] = {
    {"changed", {}, kToken, {{"k3y9Qm", "Zx8pQ2w", kChanged}}, false, "Zx8pQ2w", "<absent>"},
    // Each wrong PIN takes a try and says how many are left; once locked, even the right PIN
    // is refused.
    {"wrong_pins_until_locked",
     {"pin_tries=3"},
     kToken,
     {{"000000", "Zx8pQ2w", kCountLow},
      {"111111", "Zx8pQ2w", kFinalTry},
      {"222222", "Zx8pQ2w", kLocked},
      {"k3y9Qm", "Zx8pQ2w", kLocked}},
     false,
     "k3y9Qm",
     "0"},
    // The right PIN after a wrong one changes it and gives every try back.
    {"right_pin_after_a_wrong_one",
     {"pin_tries=3"},
     kToken,
     {{"000000", "Zx8pQ2w", kCountLow}, {"k3y9Qm", "Zx8pQ2w", kChanged}},
     false,
     "Zx8pQ2w",
     "<absent>"},
    {"already_locked",
     {},
     {"label=Kept", "user_pin=k3y9Qm", "user_pin_tries_left=0"},
     {{"k3y9Qm", "Zx8pQ2w", kLocked}},
     true},
    // A token never initialised has no user PIN to change (CKR_USER_PIN_NOT_INITIALIZED).
    {"token_never_initialised",
     {},
     {},
     {{"k3y9Qm", "Zx8pQ2w",
       "The token has no PIN to change yet. Only Initialize can set one, and Initialize "
       "deletes all the certificates on the token."}},
     true},
    // New PINs the rules refuse never reach the token.
    {"factory_pin",
     {},
     kToken,
     {{"k3y9Qm", "451307", "Please don't use 451307 as password!"}},
     true},
    {"one_character_repeated",
     {},
     kToken,
     {{"k3y9Qm", "777777", "Please don't use same charactor as password!"}},
     true},
    {"consecutive_characters",
     {},
     kToken,
     {{"k3y9Qm", "123456", "Please don't use continuous charactor as password!"}},
     true},
    {"same_as_the_current_one", {}, kToken, {{"k3y9Qm", "k3y9Qm", kSameAsCurrent}}, true},
};

class GuiPinChange : public TokenCommandTest,
                     public ::testing::WithParamInterface<PinChangeCase> {};

TEST_P(GuiPinChange, EndsWithItsMessageAndLeavesTheTokenAsItSays) {
    const PinChangeCase& c = GetParam();
    ASSERT_TRUE(InstallSimulator(c.config, c.state));
    const std::optional<std::string> before = SimulatorStateBytes();
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    for (const Attempt& attempt : c.attempts) {
        SCOPED_TRACE(std::string("current PIN ") + attempt.current);
        ASSERT_TRUE(ChangePinWith(attempt.current, attempt.newPin));
        EXPECT_EQ(Outcome(), attempt.message);
        EXPECT_TRUE(NothingFurtherOpens()) << "the request ends with its message";
        EXPECT_TRUE(IsWindowEnabled(main));
    }
    if (c.untouched) {
        EXPECT_EQ(SimulatorStateBytes(), before) << "the token was written to";
    } else {
        const SimulatorState state = ReadSimulatorState();
        EXPECT_EQ(state.Get("user_pin"), c.userPin);
        EXPECT_EQ(state.Get("user_pin_tries_left"), c.triesLeft);
        EXPECT_EQ(state.Get("label"), "Kept");
    }
}

INSTANTIATE_TEST_SUITE_P(GuiToken, GuiPinChange, ::testing::ValuesIn(kPinChanges),
                         [](const auto& info) { return std::string(info.param.name); });

struct PinChangeCancel {
    const char* name;
    void (*act)(HWND dialog);
    friend void PrintTo(const PinChangeCancel& c, std::ostream* os) { *os << c.name; }
};

const PinChangeCancel kPinChangeCancels[] = {
    {"cancel_button", [](HWND d) { Press(d, IDCANCEL); }},
    {"escape", [](HWND d) { PostKey(GetDlgItem(d, IDC_CURRENT_PIN), VK_ESCAPE); }},
    {"close_box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

class GuiPinChangeCancel : public TokenCommandTest,
                           public ::testing::WithParamInterface<PinChangeCancel> {};

TEST_P(GuiPinChangeCancel, EndsSilentlyAndLeavesTheTokenUntouched) {
    ASSERT_TRUE(InstallSimulator({}, kToken));
    const std::optional<std::string> before = SimulatorStateBytes();
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    Choose(IDM_CHANGE_PIN);
    HWND dialog = AwaitPinChange();
    ASSERT_NE(dialog, nullptr);
    // Everything a change would need is there when the person gives up.
    ASSERT_TRUE(EnterPinChange(dialog, "k3y9Qm", "Zx8pQ2w", "Zx8pQ2w"));
    GetParam().act(dialog);
    EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(NothingFurtherOpens()) << "no message, no further dialog";
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(SimulatorStateBytes(), before) << "the token was written to";
}

INSTANTIATE_TEST_SUITE_P(GuiToken, GuiPinChangeCancel, ::testing::ValuesIn(kPinChangeCancels),
                         [](const auto& info) { return std::string(info.param.name); });

// Replaces an edit's text, as selecting it all and typing over it would; the dialog has
// handled the change when this returns (the edit tells it while taking the text).
void Replace(HWND edit, const std::string& text) {
    SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
}

struct Entries {
    const char* current;
    const char* newPin;
    const char* confirmation;
    bool okEnabled;
};

// OK is enabled only with a current PIN and a new one of 6 to 15 characters typed twice.
const Entries kGating[] = {
    {"", "k3y9Qm", "k3y9Qm", false},  {"1", "k3y9Qm", "k3y9Qm", true},
    {"1", "k3y9Q", "k3y9Q", false},   {"1", "k3y9Qm7Zx8pQ2wA", "k3y9Qm7Zx8pQ2wA", true},
    {"1", "k3y9Qm", "k3y9QM", false}, {"", "", "", false},
};

using GuiChangePinDialog = TokenCommandTest;

TEST_F(GuiChangePinDialog, GatesOkAndWarnsAboutLengthAndMismatch) {
    ASSERT_TRUE(InstallSimulator({}, kToken));
    const std::optional<std::string> before = SimulatorStateBytes();
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    Choose(IDM_CHANGE_PIN);
    HWND dialog = AwaitPinChange();
    ASSERT_NE(dialog, nullptr);
    HWND current = GetDlgItem(dialog, IDC_CURRENT_PIN);
    HWND newPin = GetDlgItem(dialog, IDC_NEW_PIN);
    HWND again = GetDlgItem(dialog, IDC_CONFIRM_PIN);
    HWND ok = GetDlgItem(dialog, IDOK);

    EXPECT_EQ(Text(dialog), "Ostermere");
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
    EXPECT_FALSE(IsWindowEnabled(main)) << "the main dialog takes no input meanwhile";
    EXPECT_EQ(Text(GetDlgItem(dialog, IDC_CURRENT_PIN_LABEL)), "Current PIN:");
    for (HWND edit : {current, newPin, again}) {
        EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_PASSWORD) << "a PIN shows as it is typed";
    }
    EXPECT_TRUE(WaitFor(5000, [&] { return FocusOf(dialog) == current; }));
    EXPECT_FALSE(IsWindowEnabled(ok));

    for (const Entries& entries : kGating) {
        Replace(current, entries.current);
        Replace(newPin, entries.newPin);
        Replace(again, entries.confirmation);
        EXPECT_EQ(IsWindowEnabled(ok) != FALSE, entries.okEnabled)
            << "\"" << entries.current << "\", \"" << entries.newPin << "\", \""
            << entries.confirmation << "\"";
    }

    // What Enter does when OK is disabled, on a dialog manager that still routes it to OK.
    const auto runOkHandler = [&] { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); };
    Replace(current, "k3y9Qm");
    Replace(newPin, "aaaaa");
    Replace(again, "aaaaa");
    runOkHandler();
    MessageBoxView box = AwaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.owner, dialog) << "the Change PIN dialog owns its warnings";
    EXPECT_EQ(box.caption, "Ostermere");
    EXPECT_EQ(box.text,
              "The length of the PIN you input is not valid. Check your PIN and try again !");
    Answer(box);
    EXPECT_EQ(Text(current) + "/" + Text(newPin) + "/" + Text(again), "k3y9Qm/aaaaa/aaaaa")
        << "every entry is kept";
    EXPECT_TRUE(WaitFor(5000, [&] { return FocusOf(dialog) == newPin; }));

    Replace(newPin, "abcdef");
    Replace(again, "abcdeg");
    runOkHandler();
    box = AwaitBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.owner, dialog);
    EXPECT_EQ(box.text, "The new PINs are not identical. Please input again");
    EXPECT_EQ(Text(current) + "/" + Text(newPin) + "/" + Text(again), "k3y9Qm//")
        << "the new PIN's entries are emptied before the warning, the current one kept";
    Answer(box);
    EXPECT_FALSE(IsWindowEnabled(ok));
    EXPECT_TRUE(WaitFor(5000, [&] { return FocusOf(dialog) == newPin; }));

    // Neither new-PIN field takes a 16th character.
    Type(newPin, std::string(16, 'q'), std::string(15, 'q'));
    Type(again, std::string(16, 'q'), std::string(15, 'q'));
    EXPECT_TRUE(IsWindowEnabled(ok));

    // Without a current PIN the OK handler goes back to its field and shows nothing.
    Replace(current, "");
    runOkHandler();
    EXPECT_TRUE(WaitFor(5000, [&] { return FocusOf(dialog) == current; }));
    ASSERT_TRUE(WaitUntilIdle(dialog));
    EXPECT_EQ(WaitForMessageBox(pid, 0).window, nullptr) << "a warning for an empty PIN";
    EXPECT_TRUE(IsWindow(dialog));

    Press(dialog, IDCANCEL);
    EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(NothingFurtherOpens());
    EXPECT_EQ(SimulatorStateBytes(), before) << "the token was written to";
}

}  // namespace
}  // namespace kestrove::e2e

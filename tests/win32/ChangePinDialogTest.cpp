// The Change PIN dialog, in-process on real edit controls: what it shows when it opens, when
// OK is enabled, what its OK handler does with each kind of entry (and the warnings it owns),
// and that it hands out the two PINs only through OK.

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>

#include "res/resource.h"
#include "tests/win32/CatalogFolder.h"
#include "tests/win32/Probe.h"
#include "token/win32/PinDialog.h"
#include "tools/driving/Dialogs.h"

namespace kestrove::token {
namespace {

using driving::Text;
using Change = testing::Probed<ChangePinDialog>;
using ChangePinDialogTest = testing::OwnedDialogTest;

HWND Current(HWND dialog) { return GetDlgItem(dialog, IDC_CURRENT_PIN); }
HWND NewPin(HWND dialog) { return GetDlgItem(dialog, IDC_NEW_PIN); }
HWND Confirmation(HWND dialog) { return GetDlgItem(dialog, IDC_CONFIRM_PIN); }
bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }
std::string Fields(HWND dialog) {
    return Text(Current(dialog)) + "/" + Text(NewPin(dialog)) + "/" + Text(Confirmation(dialog));
}

// The three entries as if typed, each change reaching the dialog as EN_CHANGE; a field that
// already holds its text is left alone, so that each step can change one field only.
void Enter(HWND dialog, const char* current, const char* pin, const char* confirmation) {
    const std::pair<HWND, const char*> fields[] = {
        {Current(dialog), current}, {NewPin(dialog), pin}, {Confirmation(dialog), confirmation}};
    for (const auto& [edit, text] : fields) {
        if (Text(edit) != text) SetWindowTextA(edit, text);
    }
}

// What Enter does when OK is disabled, on a dialog manager that still routes it to OK.
void RunOkHandler(HWND dialog) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); }

TEST_F(ChangePinDialogTest, OpensEmptyMaskedLimitedWithOkDisabledAndTheFocusInTheCurrentPin) {
    Change dialog(
        [&](Change& d) {
            HWND w = d.Handle();
            EXPECT_EQ(Text(w), "Token caption");
            EXPECT_EQ(GetWindow(w, GW_OWNER), owner);
            EXPECT_FALSE(IsWindowEnabled(owner)) << "the main window takes no input meanwhile";
            EXPECT_FALSE(OkEnabled(w));
            EXPECT_EQ(GetFocus(), Current(w));
            EXPECT_EQ(Text(GetDlgItem(w, IDC_CURRENT_PIN_LABEL)), "Current PIN:");
            EXPECT_EQ(Text(GetDlgItem(w, IDC_NEW_PIN_LABEL)), "New PIN:");
            EXPECT_EQ(Text(GetDlgItem(w, IDC_CONFIRM_PIN_LABEL)), "Confirm new PIN:");
            const struct {
                HWND edit;
                std::size_t limit;
            } fields[] = {{Current(w), 63}, {NewPin(w), 15}, {Confirmation(w), 15}};
            for (const auto& field : fields) {
                EXPECT_EQ(Text(field.edit), "");
                EXPECT_EQ(SendMessageA(field.edit, EM_GETLIMITTEXT, 0, 0),
                          static_cast<LRESULT>(field.limit));
                EXPECT_NE(SendMessageA(field.edit, EM_GETPASSWORDCHAR, 0, 0), 0)
                    << "typed text is masked";
                // Typed text stops at the limit.
                for (std::size_t i = 0; i <= field.limit; ++i) {
                    SendMessageA(field.edit, WM_CHAR, 'a', 1);
                }
                EXPECT_EQ(Text(field.edit), std::string(field.limit, 'a'));
                SetWindowTextA(field.edit, "");
            }
        },
        owner, catalog);
    dialog.captionText = "Token caption";
    EXPECT_EQ(dialog.DoModal(), Change::kLeftOpen);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled again when the dialog has gone";
}

TEST_F(ChangePinDialogTest, CaptionIsTextOneHundredTwoAndTheLabelsFollowTheLanguageFile) {
    WriteLanguageFile("102=Token tool\r\n135=Change dialog\r\n20026=Old PIN:\r\n1011=PIN:\r\n");
    Change dialog(
        [&](Change& d) {
            EXPECT_EQ(Text(d.Handle()), "Token tool") << "102 wins over 135";
            EXPECT_EQ(Text(GetDlgItem(d.Handle(), IDC_CURRENT_PIN_LABEL)), "Old PIN:");
            EXPECT_EQ(Text(GetDlgItem(d.Handle(), IDC_NEW_PIN_LABEL)), "PIN:");
        },
        owner, catalog);
    dialog.DoModal();
}

// The new entries' rule is PinEntriesAcceptable's, tested on its own; here, that the current
// PIN counts too, and that a change to any one field applies the rule to all three.
TEST_F(ChangePinDialogTest, EachFieldsChangeEnablesOrDisablesOk) {
    struct Case {
        const char* current;
        const char* pin;
        const char* confirmation;
        bool enabled;
    };
    // In this order, each step changing one field only.
    const Case cases[] = {
        {"", "k3y9Qm", "k3y9Qm", false},  // good new entries, no current PIN
        {"1", "k3y9Qm", "k3y9Qm", true},  // any current PIN will do: the token judges it
        {"1", "k3y9Qm", "k3y9Qn", false},
        {"1", "k3y9Qm", "k3y9Qm", true},
        {"1", "k3y9Q", "k3y9Qm", false},
        {"1", "k3y9Q", "k3y9Q", false},  // equal but too short
        {"1", "abcdefghijklmno", "abcdefghijklmno", true},
        {"", "abcdefghijklmno", "abcdefghijklmno", false},  // the current PIN emptied again
    };
    Change dialog(
        [&](Change& d) {
            for (const Case& c : cases) {
                Enter(d.Handle(), c.current, c.pin, c.confirmation);
                EXPECT_EQ(OkEnabled(d.Handle()), c.enabled)
                    << "\"" << c.current << "\" \"" << c.pin << "\" / \"" << c.confirmation << "\"";
            }
        },
        owner, catalog);
    dialog.DoModal();
}

TEST_F(ChangePinDialogTest, OkWithoutTheCurrentPinOnlyFocusesIt) {
    Change dialog(
        [&](Change& d) {
            HWND w = d.Handle();
            Enter(w, "", "k3y9Qm", "k3y9Qm");
            SetFocus(Confirmation(w));
            testing::NoCaptionedDialogs boxes;
            RunOkHandler(w);
            EXPECT_EQ(boxes.Refused(), 0) << "no warning";
            EXPECT_EQ(GetFocus(), Current(w));
            EXPECT_EQ(Fields(w), "/k3y9Qm/k3y9Qm") << "nothing emptied";
        },
        owner, catalog);
    EXPECT_EQ(dialog.DoModal(), Change::kLeftOpen);
}

// What OK does with new entries it refuses: a warning the dialog owns, after which the dialog
// stays open with OK disabled, the focus in the new PIN, and the current PIN as it was.
struct Refused {
    const char* name;
    const char* pin;
    const char* confirmation;
    const char* warning;
    const char* behind;  // the three fields while the warning is open
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

const Refused kRefused[] = {
    {"bad_length", "aaaaa", "aaaaa",
     "The length of the PIN you input is not valid. Check your PIN and try again !",
     "old-pin/aaaaa/aaaaa"},
    {"different_entries", "k3y9Qm", "k3y9Qn", "The new PINs are not identical. Please input again",
     "old-pin//"},
};

class RefusedChanges : public ChangePinDialogTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedChanges, WarnAndKeepTheDialogOpen) {
    const Refused& c = GetParam();
    Change dialog(
        [&](Change& d) {
            HWND w = d.Handle();
            Enter(w, "old-pin", c.pin, c.confirmation);
            ASSERT_FALSE(OkEnabled(w));
            std::string behind = "unread";
            testing::BoxAnswer box([&] { behind = Fields(w); });
            RunOkHandler(w);
            const driving::MessageBoxView& seen = box.Seen();
            EXPECT_EQ(seen.owner, w) << "the dialog owns its warnings";
            EXPECT_EQ(seen.caption, "Token caption");
            EXPECT_EQ(seen.text, c.warning);
            EXPECT_STREQ(box.icon, "warning");
            EXPECT_EQ(box.buttons, 1);
            EXPECT_EQ(behind, c.behind);
            EXPECT_EQ(Fields(w), c.behind) << "as the warning left them";
            EXPECT_FALSE(OkEnabled(w));
            EXPECT_EQ(GetFocus(), NewPin(w));
        },
        owner, catalog);
    dialog.captionText = "Token caption";
    EXPECT_EQ(dialog.DoModal(), Change::kLeftOpen) << "a warning never closes the dialog";
}

INSTANTIATE_TEST_SUITE_P(ChangePinDialog, RefusedChanges, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangePinDialogTest, OkHandsOutBothPinsTheLongestCurrentPinWhole) {
    const std::string longest(63, 'c');
    Change dialog(
        [&](Change& d) {
            Enter(d.Handle(), longest.c_str(), "k3y9Qm", "k3y9Qm");
            ASSERT_TRUE(OkEnabled(d.Handle()));
            driving::Press(d.Handle(), IDOK);
        },
        owner, catalog);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.CurrentPin().Text(), longest);
    EXPECT_EQ(dialog.NewPin().Text(), "k3y9Qm");
}

TEST_F(ChangePinDialogTest, EveryOtherWayOutKeepsNothing) {
    const struct {
        const char* what;
        void (*act)(HWND);
    } ways[] = {
        {"Cancel", [](HWND w) { driving::Press(w, IDCANCEL); }},
        {"Esc", [](HWND) { driving::PostKey(GetFocus(), VK_ESCAPE); }},
        {"close box", [](HWND w) { PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& way : ways) {
        Change dialog(
            [&](Change& d) {
                Enter(d.Handle(), "old-pin", "k3y9Qm", "k3y9Qm");
                way.act(d.Handle());
            },
            owner, catalog);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << way.what;
        EXPECT_TRUE(dialog.CurrentPin().Empty()) << way.what;
        EXPECT_TRUE(dialog.NewPin().Empty()) << way.what;
    }
}

}  // namespace
}  // namespace kestrove::token

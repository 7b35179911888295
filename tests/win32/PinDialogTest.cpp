// The PIN dialog, in-process on real edit controls: what it shows when it opens, when OK is
// enabled, what its OK handler does with each kind of entry (and the warning boxes it owns),
// and that it hands out the PIN only through OK.

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>

#include "platform/win32/DialogBase.h"
#include "res/resource.h"
#include "tests/win32/CatalogFolder.h"
#include "tests/win32/Probe.h"
#include "token/win32/PinDialog.h"
#include "tools/driving/Dialogs.h"

namespace kestrove::token {
namespace {

using driving::Text;
using Pin = testing::Probed<PinDialog>;

using PinDialogTest = testing::OwnedDialogTest;

HWND NewPin(HWND dialog) { return GetDlgItem(dialog, IDC_NEW_PIN); }
HWND Confirmation(HWND dialog) { return GetDlgItem(dialog, IDC_CONFIRM_PIN); }
bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }

// Both entries as if typed: each change reaches the dialog as EN_CHANGE.
void Enter(HWND dialog, const char* pin, const char* confirmation) {
    SetWindowTextA(NewPin(dialog), pin);
    SetWindowTextA(Confirmation(dialog), confirmation);
}

// What Enter does when OK is disabled, on a dialog manager that still routes it to OK.
void RunOkHandler(HWND dialog) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); }

TEST_F(PinDialogTest, OpensEmptyMaskedLimitedWithOkDisabledAndTheFocusInTheNewPin) {
    Pin dialog(
        [&](Pin& d) {
            HWND w = d.Handle();
            EXPECT_EQ(Text(w), "Token caption");
            EXPECT_EQ(GetWindow(w, GW_OWNER), owner);
            EXPECT_FALSE(IsWindowEnabled(owner)) << "the main window takes no input meanwhile";
            EXPECT_FALSE(OkEnabled(w));
            EXPECT_EQ(GetFocus(), NewPin(w));
            EXPECT_EQ(Text(GetDlgItem(w, IDC_NEW_PIN_LABEL)), "New PIN:");
            EXPECT_EQ(Text(GetDlgItem(w, IDC_CONFIRM_PIN_LABEL)), "Confirm new PIN:");
            for (HWND edit : {NewPin(w), Confirmation(w)}) {
                EXPECT_EQ(Text(edit), "");
                EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 15);
                EXPECT_NE(SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0), 0)
                    << "typed text is masked";
                // Typed and pasted text both stop at 15 characters.
                for (int i = 0; i < 16; ++i) SendMessageA(edit, WM_CHAR, 'a', 1);
                EXPECT_EQ(Text(edit), std::string(15, 'a'));
                SetWindowTextA(edit, "");
                SendMessageA(edit, EM_REPLACESEL, TRUE,
                             reinterpret_cast<LPARAM>("pasted-twenty-chars!"));
                EXPECT_EQ(Text(edit), "pasted-twenty-c");
            }
        },
        owner, catalog);
    dialog.captionText = "Token caption";
    EXPECT_EQ(dialog.DoModal(), Pin::kLeftOpen);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled again when the dialog has gone";
}

TEST_F(PinDialogTest, CaptionIsTextOneHundredTwoAndTheLabelsFollowTheLanguageFile) {
    WriteLanguageFile("102=Token tool\r\n133=PIN dialog\r\n1011=PIN:\r\n2=Stop\r\n");
    Pin dialog(
        [&](Pin& d) {
            EXPECT_EQ(Text(d.Handle()), "Token tool") << "102 wins over 133";
            EXPECT_EQ(Text(GetDlgItem(d.Handle(), IDC_NEW_PIN_LABEL)), "PIN:");
            EXPECT_EQ(Text(GetDlgItem(d.Handle(), IDC_CONFIRM_PIN_LABEL)), "Confirm new PIN:");
            EXPECT_EQ(Text(GetDlgItem(d.Handle(), IDCANCEL)), "Stop");
        },
        owner, catalog);
    dialog.DoModal();
}

// The rule itself is PinEntriesAcceptable's, tested on its own (tests/native/PinRulesTest.cpp);
// here, that a change to either field alone applies it, and to the whole text of each.
TEST_F(PinDialogTest, EachFieldsChangeEnablesOrDisablesOk) {
    struct Case {
        const char* pin;
        const char* confirmation;
        bool enabled;
    };
    // In this order, each step changing one field only (Enter leaves an equal text alone).
    const Case cases[] = {
        {"k3y9Qm", "", false},
        {"k3y9Qm", "k3y9Qm", true},                       // the confirmation enables
        {"k3y9Qn", "k3y9Qm", false},                      // the new PIN disables
        {"k3y9Qm", "k3y9Qm", true},                       // the new PIN enables
        {"k3y9Qm", "k3y9qm", false},                      // the confirmation disables
        {"abcdefghijklmno", "abcdefghijklmno", true},     // the fields' 15 bytes, read whole
        {"abcdefghijklmnop", "abcdefghijklmnop", false},  // 16: set from outside, past the limit
    };
    Pin dialog(
        [&](Pin& d) {
            for (const Case& c : cases) {
                if (Text(NewPin(d.Handle())) != c.pin) SetWindowTextA(NewPin(d.Handle()), c.pin);
                if (Text(Confirmation(d.Handle())) != c.confirmation) {
                    SetWindowTextA(Confirmation(d.Handle()), c.confirmation);
                }
                EXPECT_EQ(OkEnabled(d.Handle()), c.enabled)
                    << "\"" << c.pin << "\" / \"" << c.confirmation << "\"";
            }
        },
        owner, catalog);
    dialog.DoModal();
}

// What OK does with entries it refuses: a warning the PIN dialog owns, after which the dialog
// stays open with OK disabled and the focus in the new PIN.
struct Refused {
    const char* name;
    const char* pin;
    const char* confirmation;
    const char* warning;
    const char* behind;  // both fields, "new/confirmation", while the warning is open
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

const Refused kRefused[] = {
    // Too short: both entries are kept for the person to correct.
    {"bad_length", "aaaaa", "aaaaa",
     "The length of the PIN you input is not valid. Check your PIN and try again !", "aaaaa/aaaaa"},
    // Different: both are emptied before the warning shows.
    {"different_entries", "k3y9Qm", "k3y9Qn", "The new PINs are not identical. Please input again",
     "/"},
};

class RefusedEntries : public PinDialogTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedEntries, WarnAndKeepTheDialogOpen) {
    const Refused& c = GetParam();
    Pin dialog(
        [&](Pin& d) {
            HWND w = d.Handle();
            Enter(w, c.pin, c.confirmation);
            ASSERT_FALSE(OkEnabled(w));
            std::string behind = "unread";
            testing::BoxAnswer box([&] { behind = Text(NewPin(w)) + "/" + Text(Confirmation(w)); });
            RunOkHandler(w);
            const driving::MessageBoxView& seen = box.Seen();
            EXPECT_EQ(seen.owner, w) << "the PIN dialog owns its warnings";
            EXPECT_EQ(seen.caption, "Token caption");
            EXPECT_EQ(seen.text, c.warning);
            EXPECT_STREQ(box.icon, "warning");
            EXPECT_EQ(box.buttons, 1);
            EXPECT_EQ(behind, c.behind);
            EXPECT_EQ(Text(NewPin(w)) + "/" + Text(Confirmation(w)), c.behind)
                << "as the warning left them";
            EXPECT_FALSE(OkEnabled(w));
            EXPECT_EQ(GetFocus(), NewPin(w));
        },
        owner, catalog);
    dialog.captionText = "Token caption";
    EXPECT_EQ(dialog.DoModal(), Pin::kLeftOpen) << "a warning never closes the dialog";
}

INSTANTIATE_TEST_SUITE_P(PinDialog, RefusedEntries, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PinDialogTest, OkWithGoodEntriesHandsOutThePin) {
    Pin dialog(
        [&](Pin& d) {
            Enter(d.Handle(), "k3y9Qm", "k3y9Qm");
            ASSERT_TRUE(OkEnabled(d.Handle()));
            driving::Press(d.Handle(), IDOK);
        },
        owner, catalog);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.NewPin().Text(), "k3y9Qm");
}

TEST_F(PinDialogTest, CancelEndsWithoutAMessage) {
    Pin dialog(
        [&](Pin& d) {
            Enter(d.Handle(), "k3y9Qm", "k3y9Qm");
            driving::Press(d.Handle(), IDCANCEL);
        },
        owner, catalog);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(driving::VisibleDialogs(GetCurrentProcessId()).empty());
    EXPECT_TRUE(dialog.NewPin().Empty()) << "what was typed is wiped at once";
}

}  // namespace
}  // namespace kestrove::token

// The PIN dialog, in-process on real edit controls: what it shows when it opens, when OK is
// enabled, what its OK handler does with each kind of entry (and the warning boxes it owns),
// and that it hands out the PIN only through OK.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/DialogBase.h"
#include "res/resource.h"
#include "tests/e2e/GuiDriver.h"
#include "tests/win32/CatalogFolder.h"
#include "tests/win32/Probe.h"
#include "token/win32/PinDialog.h"

namespace kestrove::token {
namespace {

using e2e::Text;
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

TEST_F(PinDialogTest, OkIsEnabledExactlyForTwoEqualEntriesOfSixToFifteenBytes) {
    struct Case {
        const char* pin;
        const char* confirmation;
        bool enabled;
    };
    // In this order, so that each change from an enabled state shows that it disables OK.
    const Case cases[] = {
        {"123456", "123456", true},
        {"12345", "12345", false},  // too short
        {"abcdefghijklmno", "abcdefghijklmno", true},
        {"abcdefghijklmnop", "abcdefghijklmnop", false},  // 16: set from outside, past the limit
        {"k3y9Qm", "k3y9Qm", true},
        {"k3y9Qm", "k3y9qm", false},  // letter case matters
        {"k3y9Qm", "k3y9Qm", true},
        {"k3y9Qm", "k3y9Qm7", false},  // lengths differ
        {"k3y9Qm", "", false},
        {"", "k3y9Qm", false},
        {"", "", false},
    };
    Pin dialog(
        [&](Pin& d) {
            for (const Case& c : cases) {
                Enter(d.Handle(), c.pin, c.confirmation);
                EXPECT_EQ(OkEnabled(d.Handle()), c.enabled)
                    << "\"" << c.pin << "\" / \"" << c.confirmation << "\"";
            }
        },
        owner, catalog);
    dialog.DoModal();
}

TEST_F(PinDialogTest, OkWithABadLengthWarnsAndKeepsBothEntries) {
    Pin dialog(
        [&](Pin& d) {
            HWND w = d.Handle();
            Enter(w, "aaaaa", "aaaaa");
            ASSERT_FALSE(OkEnabled(w));
            std::string behind;
            testing::BoxAnswer box([&] { behind = Text(NewPin(w)) + "/" + Text(Confirmation(w)); });
            RunOkHandler(w);
            const e2e::MessageBoxView& seen = box.Seen();
            EXPECT_EQ(seen.owner, w) << "the PIN dialog owns its warnings";
            EXPECT_EQ(seen.caption, "Token caption");
            EXPECT_EQ(
                seen.text,
                "The length of the PIN you input is not valid. Check your PIN and try again !");
            EXPECT_STREQ(box.icon, "warning");
            EXPECT_EQ(box.buttons, 1);
            EXPECT_EQ(behind, "aaaaa/aaaaa");
            EXPECT_EQ(Text(NewPin(w)), "aaaaa");
            EXPECT_EQ(Text(Confirmation(w)), "aaaaa");
            EXPECT_EQ(GetFocus(), NewPin(w));
        },
        owner, catalog);
    dialog.captionText = "Token caption";
    EXPECT_EQ(dialog.DoModal(), Pin::kLeftOpen) << "a warning never closes the dialog";
}

TEST_F(PinDialogTest, OkWithDifferentEntriesEmptiesBothBeforeWarning) {
    Pin dialog(
        [&](Pin& d) {
            HWND w = d.Handle();
            Enter(w, "k3y9Qm", "k3y9Qn");
            ASSERT_FALSE(OkEnabled(w));
            std::string behind = "unread";
            testing::BoxAnswer box([&] { behind = Text(NewPin(w)) + "/" + Text(Confirmation(w)); });
            RunOkHandler(w);
            const e2e::MessageBoxView& seen = box.Seen();
            EXPECT_EQ(seen.owner, w);
            EXPECT_EQ(seen.text, "The new PINs are not identical. Please input again");
            EXPECT_STREQ(box.icon, "warning");
            EXPECT_EQ(behind, "/") << "both fields are empty behind the box";
            EXPECT_FALSE(OkEnabled(w));
            EXPECT_EQ(GetFocus(), NewPin(w));
        },
        owner, catalog);
    EXPECT_EQ(dialog.DoModal(), Pin::kLeftOpen);
}

TEST_F(PinDialogTest, OkWithGoodEntriesHandsOutThePin) {
    Pin dialog(
        [&](Pin& d) {
            Enter(d.Handle(), "k3y9Qm", "k3y9Qm");
            ASSERT_TRUE(OkEnabled(d.Handle()));
            e2e::Press(d.Handle(), IDOK);
        },
        owner, catalog);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.NewPin().Text(), "k3y9Qm");
}

TEST_F(PinDialogTest, CancelEndsWithoutAMessage) {
    Pin dialog(
        [&](Pin& d) {
            Enter(d.Handle(), "k3y9Qm", "k3y9Qm");
            e2e::Press(d.Handle(), IDCANCEL);
        },
        owner, catalog);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(e2e::VisibleDialogs(GetCurrentProcessId()).empty());
    EXPECT_TRUE(dialog.NewPin().Empty()) << "what was typed is wiped at once";
}

}  // namespace
}  // namespace kestrove::token

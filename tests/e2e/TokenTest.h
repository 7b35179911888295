#pragma once
// The fixture of the token scenarios: the tool started in the scenario's prefix, and the steps
// a person takes through Initialize, each waiting for the window it leads to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/GuiDriver.h"
#include "tests/e2e/ProgramTest.h"
#include "tools/driving/Simulator.h"

namespace kestrove::e2e {

inline const std::string kWarning =
    "Warning: You've selected the initialization operation. This operation will delete all the "
    "certificates in the USBKey and reset the USBKey name to default value. Once the operation "
    "is done, there will be no way to recover!";

// The window's text as the system keeps it, read without sending a message, so that it works
// while the window's thread is blocked in the token call.
inline std::string StoredText(HWND window) {
    wchar_t text[256] = {};
    const int length = InternalGetWindowText(window, text, 256);
    char ansi[512] = {};
    WideCharToMultiByte(CP_ACP, 0, text, length, ansi, sizeof(ansi) - 1, nullptr, nullptr);
    return ansi;
}

class TokenTest : public ProgramTest {
  protected:
    // Starts the tool and keeps its main dialog and process id for the steps below.
    HWND StartTool(Program& tool) {
        main = Start(tool);
        pid = tool.Id();
        return main;
    }
    void Initialize() { Press(main, IDC_INITIALIZE); }
    HWND AwaitConfirmation(DWORD ms = 10000) {
        return WaitForDialogWith(pid, IDC_WARNING_TEXT, ms);
    }
    HWND AwaitPinDialog(DWORD ms = 10000) { return WaitForDialogWith(pid, IDC_NEW_PIN, ms); }
    HWND AwaitWaitWindow(DWORD ms = 10000) {
        return WaitForDialogWith(pid, IDC_WAIT_TEXT, ms, IDC_NEW_PIN);
    }
    MessageBoxView AwaitBox(DWORD ms = 10000) { return WaitForMessageBox(pid, ms); }
    // Answers a message box and waits until it has gone.
    void Answer(const MessageBoxView& box) {
        Press(box.window, IDOK);
        EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(box.window); }));
    }

    // Types into an edit one character at a time, as the keyboard would, and waits until
    // the edit has taken what it will take (`expected`).
    void Type(HWND edit, const std::string& text, const std::string& expected) {
        for (char c : text) PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
        EXPECT_TRUE(WaitFor(5000, [&] { return Text(edit) == expected; })) << Text(edit);
    }
    // Types both entries into the PIN dialog's empty fields; whether OK is then enabled.
    bool EnterPins(HWND pinDialog, const std::string& pin, const std::string& confirmation) {
        Type(GetDlgItem(pinDialog, IDC_NEW_PIN), pin, pin);
        Type(GetDlgItem(pinDialog, IDC_CONFIRM_PIN), confirmation, confirmation);
        return IsWindowEnabled(GetDlgItem(pinDialog, IDOK)) != FALSE;
    }
    // From the Initialize button to OK in the PIN dialog with `pin` in both fields.
    bool InitializeWith(const std::string& pin) {
        Initialize();
        HWND confirmation = AwaitConfirmation();
        if (confirmation == nullptr) return false;
        Press(confirmation, IDOK);
        HWND pinDialog = AwaitPinDialog();
        if (pinDialog == nullptr || !EnterPins(pinDialog, pin, pin)) return false;
        Press(pinDialog, IDOK);
        return true;
    }
    // The request went no further: no dialog of the tool besides the main one, shown or
    // not yet shown. Once the main dialog has taken a sent message, the handler that was
    // running has returned, or has opened its next window (which then exists), so nothing
    // is merely late. Call it after an awaited event (the last window closed), never right
    // after a posted click, which the sent message would overtake.
    ::testing::AssertionResult NothingFurtherOpens() {
        if (!WaitUntilIdle(main))
            return ::testing::AssertionFailure() << "the tool took no message";
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        for (HWND dialog : Dialogs(pid)) {
            if (dialog == main) continue;
            if (result) result = ::testing::AssertionFailure() << "still open:";
            result << " \"" << Text(dialog) << "\""
                   << (IsMessageBox(dialog) ? " (a message box)" : "");
        }
        return result;
    }

    HWND main = nullptr;
    DWORD pid = 0;
};

}  // namespace kestrove::e2e

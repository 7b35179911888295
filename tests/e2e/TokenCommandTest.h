#pragma once
// The fixture of the system menu's token commands, Token information and Change PIN: each
// picked as a person picks it (WM_SYSCOMMAND from the menu), its dialog awaited, and the box
// a request ends with read and answered.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "res/resource.h"
#include "tests/e2e/TokenTest.h"
#include "tools/driving/Files.h"
#include "tools/driving/Simulator.h"

namespace kestrove::e2e {

// Writes a certificate's DER bytes into the prefix and returns the simulator's configuration
// line that puts it on the token under `label`; empty if it could not be written.
inline std::string CertificateOnToken(const char* label, const char* fileName,
                                      const std::string& der) {
    const std::string path = std::string("C:\\certificates\\") + fileName;
    if (!WriteBytes(std::wstring(path.begin(), path.end()), der)) return {};
    return std::string("certificate=") + label + "|" + path;
}

// The whole state file of the simulator's token, to show that a request left it alone.
inline std::optional<std::string> SimulatorStateBytes() {
    const std::string path = SystemFile("p11sim.state");
    return ReadBytes(std::wstring(path.begin(), path.end()));
}

// A system-menu command that works on the token.
struct TokenCommand {
    const char* name;
    WPARAM item;  // IDM_TOKEN_INFO or IDM_CHANGE_PIN
    friend void PrintTo(const TokenCommand& c, std::ostream* os) { *os << c.name; }
};
inline constexpr TokenCommand kTokenInformation{"token_information", IDM_TOKEN_INFO};
inline constexpr TokenCommand kChangePin{"change_pin", IDM_CHANGE_PIN};

class TokenCommandTest : public TokenTest {
  protected:
    // Picks the item from the main dialog's system menu.
    void Choose(WPARAM item) { PostMessageA(main, WM_SYSCOMMAND, item, 0); }
    HWND AwaitInformation(DWORD ms = 10000) { return WaitForDialogWith(pid, IDC_TOKEN_TEXT, ms); }
    HWND AwaitPinChange(DWORD ms = 10000) { return WaitForDialogWith(pid, IDC_CURRENT_PIN, ms); }

    // Types the three entries into the Change PIN dialog's empty fields; whether OK is then
    // enabled.
    bool EnterPinChange(HWND dialog, const std::string& current, const std::string& newPin,
                        const std::string& confirmation) {
        Type(GetDlgItem(dialog, IDC_CURRENT_PIN), current, current);
        Type(GetDlgItem(dialog, IDC_NEW_PIN), newPin, newPin);
        Type(GetDlgItem(dialog, IDC_CONFIRM_PIN), confirmation, confirmation);
        return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
    }
    // From the menu item to OK in the Change PIN dialog, with the new PIN typed twice.
    bool ChangePinWith(const std::string& current, const std::string& newPin) {
        Choose(IDM_CHANGE_PIN);
        HWND dialog = AwaitPinChange();
        if (dialog == nullptr || !EnterPinChange(dialog, current, newPin, newPin)) return false;
        Press(dialog, IDOK);
        return true;
    }
    // The box a request ends with: captioned as the tool, owned by the main dialog, and
    // answered; its text, or "<no box>".
    std::string Outcome() {
        const MessageBoxView box = AwaitBox();
        if (box.window == nullptr) {
            ADD_FAILURE() << "no message box appeared";
            return "<no box>";
        }
        EXPECT_EQ(box.caption, "Ostermere");
        EXPECT_EQ(box.owner, main) << "the main dialog owns the box";
        Answer(box);
        return box.text;
    }
};

}  // namespace kestrove::e2e

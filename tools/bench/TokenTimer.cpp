// Measures, under Wine, how quickly the token initialisation's windows answer a person: from
// the Initialize click to the confirmation dialog on screen, and from OK in the PIN dialog
// to the wait window shown and painted (nothing left in its update region, nor in its
// text's), which the tool must do before it blocks in the token call.
// Usage: token_timer.exe <kestrove.exe> [runs]
// Needs the token simulator: KESTROVE_P11SIM_INSTALL and KESTROVE_P11SIM_DLL, as the GUI
// scenarios do (scripts/bench-token.sh sets them).

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tools/bench/Timing.h"
#include "tools/driving/Dialogs.h"
#include "tools/driving/Processes.h"
#include "tools/driving/Simulator.h"
#include "tools/driving/Waiting.h"

namespace {

using namespace kestrove::driving;
using kestrove::bench::Poll;
using kestrove::bench::Summarise;

bool Painted(HWND window) {
    HWND text = GetDlgItem(window, IDC_WAIT_TEXT);
    return IsWindowVisible(window) && !GetUpdateRect(window, nullptr, FALSE) && text != nullptr &&
           !GetUpdateRect(text, nullptr, FALSE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <kestrove.exe> [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    if (!InstallSimulator({"ext_init_delay_ms=300"})) {
        std::fprintf(stderr, "the token simulator could not be installed\n");
        return 1;
    }
    Program tool(argv[1]);
    HWND main = tool.WaitForDialog(20000);
    if (main == nullptr) return 1;
    Sleep(1500);  // past the status check that runs half a second after opening
    const DWORD pid = tool.Id();

    std::vector<double> toConfirmation, toWaitPainted;
    for (int run = 0; run <= runs; ++run) {  // the first run only warms up
        double start = MillisecondsNow();
        Press(main, IDC_INITIALIZE);
        HWND confirmation = Poll([&] { return WaitForDialogWith(pid, IDC_WARNING_TEXT, 0); });
        const double confirmationShown = MillisecondsNow() - start;
        if (confirmation == nullptr) return 1;
        Press(confirmation, IDOK);
        HWND pin = Poll([&] { return WaitForDialogWith(pid, IDC_NEW_PIN, 0); });
        if (pin == nullptr) return 1;
        SetWindowTextA(GetDlgItem(pin, IDC_NEW_PIN), "k3y9Qm");
        SetWindowTextA(GetDlgItem(pin, IDC_CONFIRM_PIN), "k3y9Qm");
        if (!WaitFor(5000, [&] { return IsWindowEnabled(GetDlgItem(pin, IDOK)) != FALSE; })) {
            return 1;
        }

        start = MillisecondsNow();
        Press(pin, IDOK);
        HWND wait = Poll([&] {
            HWND found = WaitForDialogWith(pid, IDC_WAIT_TEXT, 0, IDC_NEW_PIN);
            return found != nullptr && Painted(found) ? found : nullptr;
        });
        const double waitPainted = MillisecondsNow() - start;
        if (wait == nullptr) return 1;
        const MessageBoxView result = WaitForMessageBox(pid, 10000);
        if (result.window == nullptr) return 1;
        Press(result.window, IDOK);
        WaitFor(5000, [&] { return !IsWindow(result.window); });
        if (run > 0) {
            toConfirmation.push_back(confirmationShown);
            toWaitPainted.push_back(waitPainted);
        }
    }
    Summarise("Initialize click to the confirmation on screen", toConfirmation);
    Summarise("OK in the PIN dialog to the wait window painted", toWaitPainted);
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    tool.WaitForExit(10000);
    return 0;
}

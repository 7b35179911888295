// Measures, under Wine, how quickly Token information answers a person: from its system-menu
// item picked (WM_SYSCOMMAND posted, as the menu does) to its dialog on screen with the
// certificate list filled, on a simulated token holding two certificates. The baseline is the
// About item to the About dialog on screen, measured in the same run and alternating with it,
// so that both see the same machine. The first request also binds the module and is reported
// on its own; the others reuse the binding.
// Usage: token_information_timer.exe <kestrove.exe> [runs]
// Needs the token simulator: KESTROVE_P11SIM_INSTALL and KESTROVE_P11SIM_DLL, as the GUI
// scenarios do (scripts/bench-token.sh sets them).

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tools/bench/Timing.h"
#include "tests/fixtures/certs/CertificateBytes.h"
#include "tools/driving/Dialogs.h"
#include "tools/driving/Files.h"
#include "tools/driving/Processes.h"
#include "tools/driving/Simulator.h"
#include "tools/driving/Waiting.h"

namespace {

using namespace kestrove::driving;
using kestrove::bench::Median;
using kestrove::bench::Poll;
using kestrove::bench::Summarise;
namespace certs = kestrove::testing::certs;

constexpr int kCertificates = 2;

// The simulator's configuration line for a certificate written into the prefix; empty if it
// could not be written.
template <std::size_t N>
std::string Certificate(const char* label, const char* file, const unsigned char (&der)[N]) {
    const std::string path = std::string("C:\\certificates\\") + file;
    if (!WriteBytes(std::wstring(path.begin(), path.end()),
                    std::string(reinterpret_cast<const char*>(der), N))) {
        return {};
    }
    return std::string("certificate=") + label + "|" + path;
}

// Picks `item` from the main dialog's system menu and returns the milliseconds until `shown`
// finds its dialog, which it then closes; negative when it never showed.
template <typename F>
double TimeItem(HWND main, WPARAM item, F&& shown) {
    const double start = MillisecondsNow();
    PostMessageA(main, WM_SYSCOMMAND, item, 0);
    HWND dialog = Poll(shown);
    const double elapsed = MillisecondsNow() - start;
    if (dialog == nullptr) return -1;
    Press(dialog, IDOK);
    if (!WaitFor(5000, [&] { return !IsWindow(dialog); })) return -1;
    return elapsed;
}


}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <kestrove.exe> [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const std::string expired = Certificate("Old", "expired.der", certs::expired);
    const std::string plain = Certificate("Alice", "plain.der", certs::plain);
    if (expired.empty() || plain.empty() ||
        !InstallSimulator({expired, plain}, {"label=Nimbo Token", "user_pin=k3y9Qm"})) {
        std::fprintf(stderr, "the token simulator could not be installed\n");
        return 1;
    }
    Program tool(argv[1]);
    HWND main = tool.WaitForDialog(20000);
    if (main == nullptr) return 1;
    // Past the status check that runs half a second after opening: it has written the log.
    HWND log = GetDlgItem(main, IDC_LOG);
    if (!WaitFor(10000, [&] { return !Text(log).empty(); })) return 1;
    const DWORD pid = tool.Id();

    const auto informationShown = [&]() -> HWND {
        HWND dialog = WaitForDialogWith(pid, IDC_CERTIFICATES, 0);
        if (dialog == nullptr) return nullptr;
        const LRESULT rows =
            SendMessageA(GetDlgItem(dialog, IDC_CERTIFICATES), LVM_GETITEMCOUNT, 0, 0);
        return rows == kCertificates ? dialog : nullptr;
    };
    const auto aboutShown = [&] { return WaitForDialogWith(pid, IDC_ABOUT_NAME, 0); };

    const double firstInformation = TimeItem(main, IDM_TOKEN_INFO, informationShown);
    if (firstInformation < 0) return 1;
    std::vector<double> information, about, ratios;
    for (int run = 0; run <= runs; ++run) {  // the first run only warms up
        const double aboutTime = TimeItem(main, IDM_ABOUTBOX, aboutShown);
        const double informationTime = TimeItem(main, IDM_TOKEN_INFO, informationShown);
        if (aboutTime < 0 || informationTime < 0) return 1;
        if (run == 0) continue;
        about.push_back(aboutTime);
        information.push_back(informationTime);
        ratios.push_back(informationTime / aboutTime);
    }
    std::printf("First Token information (binds the module): %.1f ms\n", firstInformation);
    Summarise("Token information item to its dialog with the list filled", information);
    Summarise("About item to the About dialog (baseline)", about);
    std::printf(
        "Token information / About: median of the runs' ratios %.2f, ratio of medians "
        "%.2f\n",
        Median(ratios), Median(information) / Median(about));
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    tool.WaitForExit(10000);
    return 0;
}

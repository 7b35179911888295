// Measures, under Wine, the time from starting a program to its dialog being visible, for
// Kestrove.exe and for the empty baseline dialog, alternating so both see the same machine.
// Usage: startup_timer.exe <kestrove.exe> <empty_dialog.exe> [runs]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/bench/Timing.h"
#include "tools/driving/Dialogs.h"
#include "tools/driving/Processes.h"
#include "tools/driving/Waiting.h"

namespace {

using kestrove::bench::Median;

struct Timing {
    double visible = -1;  // ms from CreateProcess to a visible dialog
    double verdict = -1;  // ms until the log pane (control 1003) shows the check's verdict
};

// Negative values when the program did not get there.
Timing TimeOnce(const std::string& path) {
    Timing timing;
    const double start = kestrove::driving::MillisecondsNow();
    kestrove::driving::Program program(path);
    if (!program.Started()) return timing;
    HWND dialog = nullptr;
    while (dialog == nullptr && kestrove::driving::MillisecondsNow() - start < 20000) {
        std::vector<HWND> dialogs = kestrove::driving::VisibleDialogs(program.Id());
        if (!dialogs.empty())
            dialog = dialogs.front();
        else
            Sleep(1);
    }
    timing.visible = kestrove::driving::MillisecondsNow() - start;
    if (dialog == nullptr) return Timing{};
    if (HWND log = GetDlgItem(dialog, 1003)) {
        while (kestrove::driving::MillisecondsNow() - start < 20000) {
            if (kestrove::driving::Text(log).find("Check status") != std::string::npos) {
                timing.verdict = kestrove::driving::MillisecondsNow() - start;
                break;
            }
            Sleep(1);
        }
    }
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    program.WaitForExit(10000);
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program.exe> <baseline.exe> [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    std::vector<double> tool, baseline, verdict;
    TimeOnce(argv[1]);  // warm the caches once for each before measuring
    TimeOnce(argv[2]);
    for (int i = 0; i < runs; ++i) {
        const Timing t = TimeOnce(argv[1]);
        const Timing b = TimeOnce(argv[2]);
        if (t.visible < 0 || b.visible < 0) {
            std::fprintf(stderr, "a program did not show its dialog\n");
            return 1;
        }
        tool.push_back(t.visible);
        baseline.push_back(b.visible);
        if (t.verdict >= 0) verdict.push_back(t.verdict);
    }
    const double t = Median(tool), b = Median(baseline);
    std::printf(
        "runs: %d\nKestrove.exe to visible main dialog: median %.1f ms (min %.1f, max %.1f)\n",
        runs, t, *std::min_element(tool.begin(), tool.end()),
        *std::max_element(tool.begin(), tool.end()));
    std::printf("empty dialog to visible: median %.1f ms (min %.1f, max %.1f)\n", b,
                *std::min_element(baseline.begin(), baseline.end()),
                *std::max_element(baseline.begin(), baseline.end()));
    std::printf("ratio Kestrove / empty dialog: %.2f\n", t / b);
    if (!verdict.empty()) {
        const double v = Median(verdict);
        std::printf(
            "Kestrove to the check's verdict in the log: median %.1f ms (%.1f ms after the "
            "dialog was visible; the check's timer is 500 ms)\n",
            v, v - t);
    }
    return 0;
}

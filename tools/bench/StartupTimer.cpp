// Measures, under Wine, the time from starting a program to its dialog being visible, for
// Kestrove.exe and for the empty baseline dialog, alternating so both see the same machine.
// Usage: startup_timer.exe <kestrove.exe> <empty_dialog.exe> [runs]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/GuiDriver.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Milliseconds from CreateProcess to a visible dialog, or a negative value on failure.
double TimeOnce(const std::string& path) {
    const double start = Now();
    kestrove::e2e::Program program(path);
    if (!program.Started()) return -1;
    HWND dialog = nullptr;
    while (dialog == nullptr && Now() - start < 20000) {
        std::vector<HWND> dialogs = kestrove::e2e::VisibleDialogs(program.Id());
        if (!dialogs.empty())
            dialog = dialogs.front();
        else
            Sleep(1);
    }
    const double elapsed = Now() - start;
    if (dialog == nullptr) return -1;
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    program.WaitForExit(10000);
    return elapsed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program.exe> <baseline.exe> [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    std::vector<double> tool, baseline;
    TimeOnce(argv[1]);  // warm the caches once for each before measuring
    TimeOnce(argv[2]);
    for (int i = 0; i < runs; ++i) {
        const double t = TimeOnce(argv[1]);
        const double b = TimeOnce(argv[2]);
        if (t < 0 || b < 0) {
            std::fprintf(stderr, "a program did not show its dialog\n");
            return 1;
        }
        tool.push_back(t);
        baseline.push_back(b);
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
    return 0;
}

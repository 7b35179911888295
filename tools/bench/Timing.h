#pragma once
// What the timers under Wine share: a poll that does not sleep between looks, and the
// summary of a series of measurements.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/driving/Waiting.h"

namespace kestrove::bench {

// Polls without sleeping between looks (each look already costs a few server calls), for at
// most 10 s; null when `find` found nothing.
template <typename F>
HWND Poll(F&& find) {
    const double start = driving::MillisecondsNow();
    while (driving::MillisecondsNow() - start < 10000) {
        if (HWND found = find()) return found;
        Sleep(0);
    }
    return nullptr;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One line: the median, the least and the most of `values` (at least one), in ms.
inline void Summarise(const char* what, const std::vector<double>& values) {
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    std::printf("%s: median %.1f ms (min %.1f, max %.1f, %zu runs)\n", what, Median(values),
                *least, *most, values.size());
}

}  // namespace kestrove::bench

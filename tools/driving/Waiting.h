#pragma once
// Waiting for a state another process brings about, and the clock the timing tools read.

#include <windows.h>

namespace kestrove::driving {

// Looks at `condition` every 20 ms until it holds or `ms` pass; whether it held.
bool WaitUntil(DWORD ms, bool (*condition)(void*), void* context);
template <typename F>
bool WaitFor(DWORD ms, F&& f) {
    return WaitUntil(
        ms, [](void* c) { return (*static_cast<F*>(c))(); }, &f);
}

// A monotonic clock in milliseconds, for the timing tools.
double MillisecondsNow();

}  // namespace kestrove::driving

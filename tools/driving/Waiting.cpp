/*
 * Polls a condition until a deadline passes, and reads a millisecond clock from the performance
 * counter.
 */
#include "tools/driving/Waiting.h"

namespace kestrove::driving {

bool WaitUntil(DWORD ms, bool (*condition)(void*), void* context) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition(context)) return true;
        // The unsigned subtraction stays correct when GetTickCount wraps past zero during the
        // wait.
        if (GetTickCount() - start >= ms) return false;
        Sleep(20);
    }
}

double MillisecondsNow() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace kestrove::driving

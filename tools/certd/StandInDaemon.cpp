// A stand-in for the token runtime's certificate daemon, for development prefixes only.
// The program checks that a process named certd_tarn.exe is running and starts one on
// repair; this gives it something real to find and start. It does nothing but stay alive
// until someone ends it (TerminateProcess, taskkill /f, wineserver -k).
//
// GUI subsystem and no window: no console opens and nothing appears on screen. It blocks
// on an event that nobody sets rather than on a message loop, so it needs no user32 and
// never wakes up.

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (never == nullptr) {
        // Without an event there is still a way to wait forever.
        for (;;) Sleep(INFINITE);
    }
    WaitForSingleObject(never, INFINITE);
    return 0;
}

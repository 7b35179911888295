#include "tools/p11sim/WindowProbe.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kestrove::p11sim {

#if defined(_WIN32)

namespace {

std::string Utf8(const wchar_t* text, int length) {
    if (length <= 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

BOOL CALLBACK AddIfOurs(HWND window, LPARAM context) {
    auto& windows = *reinterpret_cast<std::vector<VisibleWindow>*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;

    // Neither call sends a message: the window may belong to the very thread that is blocked
    // in ExtInitToken, and WM_GETTEXT would run its window procedure in the middle of the call.
    wchar_t className[256];
    const int classLength = GetClassNameW(window, className, 256);
    wchar_t title[512];
    const int titleLength = InternalGetWindowText(window, title, 512);
    windows.push_back({Utf8(className, classLength), Utf8(title, titleLength)});
    return windows.size() < kMaxWindows ? TRUE : FALSE;
}

}  // namespace

std::vector<VisibleWindow> VisibleWindowsOfThisProcess() {
    std::vector<VisibleWindow> windows;
    EnumWindows(AddIfOurs, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

#else

std::vector<VisibleWindow> VisibleWindowsOfThisProcess() { return {}; }

#endif

}  // namespace kestrove::p11sim

#include "console/win32/Win32Console.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/CodePageText.h"

namespace kestrove::console {

namespace {

// WriteFile takes its length as a DWORD; a report is written in pieces of at most this.
constexpr std::size_t kLargest = 1 << 24;

void Write(DWORD which, std::string_view bytes) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || bytes.empty()) return;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = platform::WideFromAnsi(bytes);
        for (std::size_t at = 0; at < wide.size();) {
            const DWORD size = static_cast<DWORD>(wide.size() - at);
            DWORD written = 0;
            if (!WriteConsoleW(handle, wide.data() + at, size, &written, nullptr) || written == 0)
                return;
            at += written;
        }
        return;
    }
    for (std::size_t at = 0; at < bytes.size();) {
        const DWORD size = static_cast<DWORD>(std::min(kLargest, bytes.size() - at));
        DWORD written = 0;
        // A closed pipe or a full disk: nobody is left to tell.
        if (!WriteFile(handle, bytes.data() + at, size, &written, nullptr) || written == 0) return;
        at += written;
    }
}

}  // namespace

void Win32Console::Out(std::string_view bytes) { Write(STD_OUTPUT_HANDLE, bytes); }

void Win32Console::Error(std::string_view line) {
    Write(STD_ERROR_HANDLE, std::string(line) + "\r\n");
}

std::string Win32Console::Utf8FromAnsi(std::string_view ansi) {
    return platform::Utf8FromWide(platform::WideFromAnsi(ansi)).value_or(std::string());
}

}  // namespace kestrove::console

#include "console/win32/Win32Console.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/CodePageText.h"

namespace kestrove::console {

namespace {

// WriteFile takes its length as a DWORD; a report is written in pieces of at most this.
constexpr std::size_t kLargest = 1 << 24;

// The handle when it is open, else null.
HANDLE Handle(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

void WriteWide(HANDLE handle, const std::wstring& wide) {
    for (std::size_t at = 0; at < wide.size();) {
        const DWORD size = static_cast<DWORD>(std::min(kLargest, wide.size() - at));
        DWORD written = 0;
        if (!WriteConsoleW(handle, wide.data() + at, size, &written, nullptr) || written == 0)
            return;
        at += written;
    }
}

void WriteBytes(HANDLE handle, std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const DWORD size = static_cast<DWORD>(std::min(kLargest, bytes.size() - at));
        DWORD written = 0;
        // A closed pipe or a full disk: nobody is left to tell.
        if (!WriteFile(handle, bytes.data() + at, size, &written, nullptr) || written == 0) return;
        at += written;
    }
}

// UTF-16 of `utf8`. The report's UTF-8 is valid by construction; were it not, a '?' says that
// something was there.
std::wstring WideOfUtf8(std::string_view utf8) {
    return platform::WideFromUtf8(utf8).value_or(std::wstring(L"?"));
}

void WriteAnsi(DWORD which, std::string_view ansi) {
    HANDLE handle = Handle(which);
    if (handle == nullptr || ansi.empty()) return;
    if (IsConsole(handle)) {
        WriteWide(handle, platform::WideFromAnsi(ansi));
    } else {
        WriteBytes(handle, ansi);
    }
}

}  // namespace

void Win32Console::Out(std::string_view ansi) { WriteAnsi(STD_OUTPUT_HANDLE, ansi); }

void Win32Console::OutUtf8(std::string_view utf8) {
    HANDLE handle = Handle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || utf8.empty()) return;
    const std::wstring wide = WideOfUtf8(utf8);
    if (IsConsole(handle)) {
        WriteWide(handle, wide);
    } else {
        WriteBytes(handle, platform::AnsiFromWide(wide));
    }
}

void Win32Console::OutJson(std::string_view utf8) {
    HANDLE handle = Handle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || utf8.empty()) return;
    if (IsConsole(handle)) {
        WriteWide(handle, WideOfUtf8(utf8));
    } else {
        WriteBytes(handle, utf8);
    }
}

void Win32Console::Error(std::string_view line) {
    WriteAnsi(STD_ERROR_HANDLE, std::string(line) + "\r\n");
}

std::string Win32Console::Utf8FromAnsi(std::string_view ansi) {
    return platform::Utf8FromWide(platform::WideFromAnsi(ansi)).value_or(std::string());
}

}  // namespace kestrove::console

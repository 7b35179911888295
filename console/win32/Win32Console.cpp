#include "console/win32/Win32Console.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace kestrove::console {

namespace {

// The Win32 calls take lengths as int. Reports and paths are a few kilobytes; a text beyond
// this (a language file can hold anything) is not converted at all.
constexpr std::size_t kLargest = 1 << 24;

std::wstring Wide(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kLargest) return {};
    const int size = static_cast<int>(bytes.size());
    const int count = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    if (count <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), count);
    return wide;
}

void Write(DWORD which, std::string_view bytes) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || bytes.empty()) return;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Wide(bytes);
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
    const std::wstring wide = Wide(ansi);
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int count =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return {};
    std::string utf8(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), count, nullptr, nullptr);
    return utf8;
}

}  // namespace kestrove::console

#include "platform/win32/Win32Session.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string_view>

#include "common/Path.h"
#include "platform/ModulePath.h"

namespace kestrove::platform {

bool Win32Session::GetVersion(OsVersion& version) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    static_assert(sizeof(OSVERSIONINFOA) == 148);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&info)) return false;
#pragma GCC diagnostic pop
    version.platformId = info.dwPlatformId;
    version.major = info.dwMajorVersion;
    return true;
}

bool Win32Session::OpenOwnToken(TokenHandle& token) {
    HANDLE handle = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &handle)) return false;
    token = reinterpret_cast<TokenHandle>(handle);
    return true;
}

bool Win32Session::ReadTokenElevation(TokenHandle token, std::uint32_t& elevation) {
    TOKEN_ELEVATION value{};
    DWORD returned = 0;
    static_assert(sizeof(value) == 4);
    if (!GetTokenInformation(reinterpret_cast<HANDLE>(token), TokenElevation, &value, sizeof(value),
                             &returned)) {
        return false;
    }
    elevation = value.TokenIsElevated;
    return true;
}

void Win32Session::CloseToken(TokenHandle token) { CloseHandle(reinterpret_cast<HANDLE>(token)); }

std::optional<std::string> Win32Session::ExecutablePath() {
    char buffer[common::kMaxPath] = {};
    const DWORD returned = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    return WholeModulePath(buffer, sizeof(buffer), returned);
}

namespace {

// UTF-16 to UTF-8; nothing when the conversion fails.
std::optional<std::string> Utf8(std::wstring_view wide) {
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr) !=
        length) {
        return std::nullopt;
    }
    return text;
}

// UTF-8 to UTF-16; nothing for bytes that are not UTF-8, which name no file we handed out.
std::optional<std::wstring> Wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(),
                            length) != length) {
        return std::nullopt;
    }
    return wide;
}

}  // namespace

std::optional<std::string> Win32Session::ExecutablePathUtf8() {
    // GetModuleFileNameA spells every character outside the ANSI code page as "?", so a
    // program installed under such a folder would never find its language files.
    wchar_t buffer[common::kMaxPath] = {};
    const DWORD returned = GetModuleFileNameW(nullptr, buffer, common::kMaxPath);
    // As for the ANSI call: a failure, or a path cut to the buffer, is no path.
    if (returned == 0 || returned >= common::kMaxPath || buffer[returned] != L'\0') {
        return std::nullopt;
    }
    return Utf8(std::wstring_view(buffer, returned));
}

ReadingFile Win32Session::OpenForReading(const std::string& utf8Path) {
    const std::optional<std::wstring> path = Wide(utf8Path);
    if (!path || path->find(L'\0') != std::wstring::npos) return nullptr;
    return ReadingFile(_wfopen(path->c_str(), L"rb"));
}

bool Win32Session::ShellExecuteRunas(const std::string& file, const char* parameters) {
    SHELLEXECUTEINFOA info{};
    static_assert(sizeof(info) == 60);
    info.cbSize = sizeof(info);
    info.fMask = 0;
    info.hwnd = nullptr;
    info.lpVerb = "runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters;
    info.lpDirectory = nullptr;
    info.nShow = SW_HIDE;
    return ShellExecuteExA(&info) != FALSE;
}

std::uint16_t Win32Session::UserDefaultLangId() { return GetUserDefaultLangID(); }

std::uint32_t Win32Session::RegisterMessage(const std::string& name) {
    return RegisterWindowMessageA(name.c_str());
}

MutexOutcome Win32Session::CreateNamedMutex(const std::string& name) {
    SetLastError(ERROR_SUCCESS);
    // The handle stays open on purpose: the mutex marks this process as the running
    // instance until it ends.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return MutexOutcome::AlreadyExists;
    return mutex != nullptr ? MutexOutcome::Created : MutexOutcome::Failed;
}

void Win32Session::PostBroadcast(std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    PostMessageA(HWND_BROADCAST, message, wParam, lParam);
}

}  // namespace kestrove::platform

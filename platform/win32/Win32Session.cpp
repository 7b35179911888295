#include "platform/win32/Win32Session.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string_view>

#include "common/Path.h"
#include "platform/ExecutablePath.h"
#include "platform/win32/CodePageText.h"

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

Elevation Win32Session::QueryElevation() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return Elevation::Unknown;
    TOKEN_ELEVATION value{};
    DWORD returned = 0;
    static_assert(sizeof(value) == 4);
    const BOOL read = GetTokenInformation(token, TokenElevation, &value, sizeof(value), &returned);
    CloseHandle(token);
    if (!read) return Elevation::Unknown;
    return value.TokenIsElevated != 0 ? Elevation::Elevated : Elevation::NotElevated;
}

std::optional<std::string> Win32Session::ExecutablePath() {
    char buffer[common::kMaxPath] = {};
    const DWORD returned = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    return WholeExecutablePath(buffer, sizeof(buffer), returned);
}

std::optional<std::string> Win32Session::ExecutablePathUtf8() {
    // GetModuleFileNameA spells every character outside the ANSI code page as "?", so a
    // program installed under such a folder would never find its language files.
    wchar_t buffer[common::kMaxPath] = {};
    const DWORD returned = GetModuleFileNameW(nullptr, buffer, common::kMaxPath);
    const std::optional<std::wstring> path =
        WholeExecutablePath(buffer, common::kMaxPath, returned);
    if (!path) return std::nullopt;
    return Utf8FromWide(*path);
}

ReadingFile Win32Session::OpenForReading(const std::string& utf8Path) {
    const std::optional<std::wstring> path = WideFromUtf8(utf8Path);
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

std::uint16_t Win32Session::UserLanguage() { return GetUserDefaultLangID(); }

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

void Win32Session::BroadcastActivation(std::uint32_t message) {
    // Nothing to do when it fails: the second instance ends either way, and the first one
    // simply stays where it is.
    PostMessageA(HWND_BROADCAST, message, kActivationRequest, 0);
}

}  // namespace kestrove::platform

#include "platform/win32/Win32Session.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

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

#include "platform/win32/Win32Processes.h"

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <cstring>

namespace kestrove::platform {

bool Win32Processes::ListExecutableNames(std::vector<std::string>& names) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    names.clear();
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        const void* end = std::memchr(entry.szExeFile, '\0', sizeof(entry.szExeFile));
        const std::size_t length = end != nullptr ? static_cast<const char*>(end) - entry.szExeFile
                                                  : sizeof(entry.szExeFile);
        names.emplace_back(entry.szExeFile, length);
    }
    CloseHandle(snapshot);
    return true;
}

bool Win32Processes::Start(const std::string& path) {
    // The application name is given, so Windows starts exactly this file; the command line
    // repeats it quoted, as programs expect to find themselves in argv[0].
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace kestrove::platform

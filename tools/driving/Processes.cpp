/*
 * Starts or opens processes through Program, which ends a still-running process when destroyed,
 * and lists processes and modules through Toolhelp snapshots. Each constructor leaves `info` all
 * zero when it fails, so a null hProcess means there is no process; the destructor, ExitStatus,
 * ExitCode and WaitForExit check for it first. Every lookup takes a fresh snapshot, so two calls
 * may see different processes.
 */
#include "tools/driving/Processes.h"

// after windows.h, which it needs
#include <tlhelp32.h>

#include "tools/driving/Dialogs.h"
#include "tools/driving/Waiting.h"

namespace kestrove::driving {

Program::Program(const std::string& path, const std::string& currentDirectory) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    // The path is quoted as the first token so that a path with spaces stays one argument; no
    // further arguments are passed.
    std::string commandLine = "\"" + path + "\"";
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        currentDirectory.empty() ? nullptr : currentDirectory.c_str(), &startup,
                        &info)) {
        info = PROCESS_INFORMATION{};
    }
}

Program::Program(const std::wstring& path) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        info = PROCESS_INFORMATION{};
    }
}

Program::Program(const CommandLine& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring text = commandLine.text;  // CreateProcessW may write to it
    // With no application name, CreateProcessW takes the executable from the first token of the
    // text itself, so the caller's quoting decides what runs.
    if (!CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, commandLine.creationFlags,
                        nullptr, nullptr, &startup, &info)) {
        info = PROCESS_INFORMATION{};
    }
}

// Only a process handle is opened; hThread stays null, and PROCESS_TERMINATE lets the destructor
// end this process too.
Program::Program(DWORD processId) {
    info.hProcess =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, processId);
    if (info.hProcess != nullptr) info.dwProcessId = processId;
}

Program::~Program() {
    if (info.hProcess == nullptr) return;
    // A process that is still running is killed with exit code 1 and given up to 5 seconds to end
    // before its handles are closed; the result of the wait is not checked.
    if (Running()) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
    }
    if (info.hThread != nullptr) CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

std::string Program::ExitStatus() {
    DWORD code = 0;
    // For example, exit code 3 gives "0x00000003"; a process that itself exited with STILL_ACTIVE
    // would read as "running".
    if (info.hProcess == nullptr || !GetExitCodeProcess(info.hProcess, &code)) return "unknown";
    if (code == STILL_ACTIVE) return "running";
    char text[16];
    wsprintfA(text, "0x%08lX", code);
    return text;
}

DWORD Program::ExitCode() {
    DWORD code = STILL_ACTIVE;
    if (info.hProcess == nullptr || !GetExitCodeProcess(info.hProcess, &code)) return STILL_ACTIVE;
    return code;
}

bool Program::WaitForExit(DWORD ms) {
    return info.hProcess != nullptr && WaitForSingleObject(info.hProcess, ms) == WAIT_OBJECT_0;
}

// The first dialog that VisibleDialogs lists is taken, so when several are open the result depends
// on that order.
HWND Program::WaitForDialog(DWORD ms) {
    HWND found = nullptr;
    WaitFor(ms, [&] {
        std::vector<HWND> dialogs = VisibleDialogs(info.dwProcessId);
        found = dialogs.empty() ? nullptr : dialogs.front();
        return found != nullptr;
    });
    return found;
}

std::vector<RunningProcess> RunningProcesses() {
    std::vector<RunningProcess> processes;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return processes;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        processes.push_back({entry.th32ProcessID, entry.szExeFile, entry.th32ParentProcessID});
    }
    CloseHandle(snapshot);
    return processes;
}

DWORD ProcessIdOf(const std::string& name) {
    for (const RunningProcess& process : RunningProcesses()) {
        // The first match in snapshot order wins, so when two processes share an executable,
        // either one may be returned.
        if (lstrcmpiA(process.executable.c_str(), name.c_str()) == 0) return process.id;
    }
    return 0;
}

DWORD ChildOf(DWORD parentId) {
    for (const RunningProcess& process : RunningProcesses()) {
        if (process.parent == parentId) return process.id;
    }
    return 0;
}

bool IsRunning(const std::string& name) { return ProcessIdOf(name) != 0; }

std::vector<std::string> LoadedModules(DWORD pid) {
    std::vector<std::string> names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return names;
    MODULEENTRY32 module{};
    module.dwSize = sizeof(module);
    for (BOOL more = Module32First(snapshot, &module); more;
         more = Module32Next(snapshot, &module)) {
        std::string name = module.szModule;
        CharLowerBuffA(name.data(), static_cast<DWORD>(name.size()));
        names.push_back(name);
    }
    CloseHandle(snapshot);
    return names;
}

}  // namespace kestrove::driving

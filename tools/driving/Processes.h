#pragma once
// Starting, finding and ending processes in the Wine prefix a tool or test runs in.

#include <windows.h>

#include <string>
#include <vector>

namespace kestrove::driving {

// A command line passed to CreateProcess exactly as written, for programs that read their
// own (an NSIS uninstaller wants `_?=folder` last and unquoted), and how to create it
// (CREATE_SUSPENDED: a process that exists and holds its file, but runs nothing yet).
struct CommandLine {
    std::wstring text;
    DWORD creationFlags = 0;
};

// A program started by us, ended with us if it still runs.
class Program {
  public:
    // Starts the program in `currentDirectory`, or in our own when it is empty.
    explicit Program(const std::string& path, const std::string& currentDirectory = "");
    explicit Program(const std::wstring& path);
    explicit Program(const CommandLine& commandLine);
    // Takes hold of a process someone else started, to wait for it and read its exit code
    // like one of ours; `Started()` is false if it could not be opened (it may be gone).
    explicit Program(DWORD processId);
    ~Program();  // ends the process if it is still running
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return info.hProcess != nullptr; }
    DWORD Id() const { return info.dwProcessId; }
    // True when the process ended within `ms`.
    bool WaitForExit(DWORD ms);
    bool Running() { return WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code as text, for failure messages ("running" while it runs).
    std::string ExitStatus();
    // The exit code; STILL_ACTIVE while it runs, and also when it could not be read.
    DWORD ExitCode();
    // The process's visible top-level dialog, waiting up to `ms`; nullptr if none appeared.
    HWND WaitForDialog(DWORD ms);

  private:
    PROCESS_INFORMATION info{};
};

struct RunningProcess {
    DWORD id = 0;
    std::string executable;  // the file name, without its folder
    DWORD parent = 0;        // the id of the process that started it
};
// Every process of the prefix, from one Toolhelp snapshot; empty when none could be taken.
// A process is listed from the moment CreateProcess has returned to whoever started it.
std::vector<RunningProcess> RunningProcesses();
// The id of the first running process that `parentId` started; 0 if none runs.
DWORD ChildOf(DWORD parentId);
// Whether a process runs whose executable is `name` (letter case aside).
bool IsRunning(const std::string& name);
// The id of the first process whose executable is `name` (letter case aside); 0 if none.
DWORD ProcessIdOf(const std::string& name);

// The file names of the modules process `pid` has loaded, lower case; empty when they could
// not be listed.
std::vector<std::string> LoadedModules(DWORD pid);

}  // namespace kestrove::driving

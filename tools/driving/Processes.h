#pragma once
// Starting, finding and ending processes in the Wine prefix a tool or test runs in.

#include <windows.h>

#include <string>
#include <vector>

namespace kestrove::driving {

// A program started by us, ended with us if it still runs.
class Program {
  public:
    // Starts the program in `currentDirectory`, or in our own when it is empty.
    explicit Program(const std::string& path, const std::string& currentDirectory = "");
    explicit Program(const std::wstring& path);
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
    // The process's visible top-level dialog, waiting up to `ms`; nullptr if none appeared.
    HWND WaitForDialog(DWORD ms);

  private:
    PROCESS_INFORMATION info{};
};

struct RunningProcess {
    DWORD id = 0;
    std::string executable;  // the file name, without its folder
};
// Every process of the prefix, from one Toolhelp snapshot; empty when none could be taken.
// A process is listed from the moment CreateProcess has returned to whoever started it.
std::vector<RunningProcess> RunningProcesses();
// Whether a process runs whose executable is `name` (letter case aside).
bool IsRunning(const std::string& name);
// The id of the first process whose executable is `name` (letter case aside); 0 if none.
DWORD ProcessIdOf(const std::string& name);

// The file names of the modules process `pid` has loaded, lower case; empty when they could
// not be listed.
std::vector<std::string> LoadedModules(DWORD pid);

}  // namespace kestrove::driving

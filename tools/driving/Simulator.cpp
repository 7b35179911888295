/*
 * Installs the token simulator by running a Unix script through Wine, copies its module to a given
 * path, and parses the state file it leaves in the system directory. InstallSimulator builds the
 * script's command line from environment variables. RunUnix runs that command and waits on an
 * exit-status file, since the process handle does not follow the Unix program. ReadSimulatorState
 * splits the file into key=value pairs, and SimulatorState's lookups search them in file order.
 */
#include "tools/driving/Simulator.h"

#include <cstdlib>

#include "tools/driving/Files.h"
#include "tools/driving/Waiting.h"

namespace kestrove::driving {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Quoted(const std::string& argument) { return "\"" + argument + "\""; }

// Runs a Unix command line through bash and returns whether it exited with 0. Wine starts a
// Unix program when CreateProcess names it through drive Z:, but does not follow it: the
// process handle says nothing of its end. So the command writes its exit status to a file
// in the prefix (named by KESTROVE_E2E_EXIT_FILE, which the child inherits), and we wait for
// that.
bool RunUnix(const std::string& arguments) {
    // This Windows path and the Unix path set below must name the same file: Wine's C: drive is
    // the prefix's drive_c folder.
    const char kExitFile[] = "C:\\kestrove-e2e-exit.txt";
    const std::string prefix = Environment("WINEPREFIX");
    // Deleting first keeps a status left from an earlier run from being read as this one's.
    DeleteFileA(kExitFile);
    SetEnvironmentVariableA("KESTROVE_E2E_EXIT_FILE",
                            (prefix + "/drive_c/kestrove-e2e-exit.txt").c_str());
    // The first of `arguments` becomes $0 of bash -c and is run as a script with the rest as its
    // arguments; echo then writes the script's exit status and a newline.
    std::string commandLine =
        "Z:\\bin\\bash -c \"bash \\\"$0\\\" \\\"$@\\\"; echo $? > "
        "\\\"$KESTROVE_E2E_EXIT_FILE\\\"\" " +
        arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string status;
    WaitFor(30000, [&] {
        HANDLE file = CreateFileA(kExitFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        char text[16] = {};
        DWORD read = 0;
        ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
        CloseHandle(file);
        status.assign(text, read);
        // The file may be read while echo is still writing it; only the newline shows that the
        // status is complete.
        return status.find('\n') != std::string::npos;  // written whole
    });
    DeleteFileA(kExitFile);
    // A timeout leaves status empty or partial, which counts as failure just like any non-zero
    // status.
    return status == "0\n";
}

}  // namespace

bool InstallSimulator(const std::vector<std::string>& config, const std::vector<std::string>& state,
                      SimulatorVariant variant) {
    const std::string script = Environment("KESTROVE_P11SIM_INSTALL");
    const std::string prefix = Environment("WINEPREFIX");
    const char* dllVariable = "KESTROVE_P11SIM_DLL";
    if (variant == SimulatorVariant::WithoutAuxList) dllVariable = "KESTROVE_P11SIM_NOAUX_DLL";
    if (variant == SimulatorVariant::WithoutFunctionList) {
        dllVariable = "KESTROVE_P11SIM_NOLIST_DLL";
    }
    const std::string dll = Environment(dllVariable);
    if (script.empty() || prefix.empty() || dll.empty()) return false;
    // For example, state {"a=1"} and config {"slots=1"} give: "script" --dll "dll" --state "a=1"
    // "prefix" "slots=1".
    std::string command = Quoted(script) + " --dll " + Quoted(dll);
    for (const std::string& line : state) command += " --state " + Quoted(line);
    command += " " + Quoted(prefix);
    for (const std::string& line : config) command += " " + Quoted(line);
    return RunUnix(command);
}

bool PlantSimulatorAt(const std::string& path) {
    const std::string dll = Environment("KESTROVE_P11SIM_DLL");
    return !dll.empty() && CopyFileA(WindowsPath(dll).c_str(), path.c_str(), FALSE) != FALSE;
}

std::string SimulatorState::Get(const std::string& key) const {
    for (const auto& [k, v] : entries) {
        if (k == key) return v;
    }
    return "<absent>";
}

std::vector<std::string> SimulatorState::All(const std::string& key) const {
    std::vector<std::string> values;
    for (const auto& [k, v] : entries) {
        if (k == key) values.push_back(v);
    }
    return values;
}

SimulatorState ReadSimulatorState() {
    SimulatorState state;
    // A missing or unreadable file gives an empty state, for which Get returns "<absent>" for
    // every key.
    HANDLE file = CreateFileA(SystemFile("p11sim.state").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return state;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    CloseHandle(file);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        // Lines without '=' are skipped; only the first '=' splits the line, so "k=a=b" gives key
        // "k" and value "a=b".
        if (equals != std::string::npos) {
            state.entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
        start = end + 1;
    }
    return state;
}

}  // namespace kestrove::driving

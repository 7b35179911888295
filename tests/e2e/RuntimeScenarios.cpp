// The status check and the repair as a person sees them: the log pane's exact text, the
// progress bar, the Repair button, and what the repair changed on the machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/GuiDriver.h"
#include "tests/e2e/ProgramTest.h"
#include "tests/e2e/RuntimeSetup.h"

// after windows.h
#include <commctrl.h>

namespace kestrove::e2e {
namespace {

const std::string kHealthyReport =
    "Check files: successfully!\r\n\r\nCheck CSP: successfully!\r\n\r\n"
    "Check Certificates Daemon: successfully!\r\n\r\n"
    "Check status successfully! Need NOT repair!\r\n";
const std::string kFaultyReport =
    "Check files: successfully!\r\n\r\nCheck CSP: failed!\r\n\r\n"
    "Check Certificates Daemon: failed!\r\n\r\n"
    "Check status successfully! Need repair!\r\n";
const std::string kRepairReport =
    "Repair CSP, successfully!\r\nRepair Certificates Daemon,successfully!\r\n";

class GuiRuntime : public ProgramTest {
  protected:
    // Starts the tool and waits until its check has written the verdict.
    HWND StartAndAwaitCheck(Program& tool) {
        HWND dialog = Start(tool);
        if (dialog == nullptr) return nullptr;
        log = GetDlgItem(dialog, IDC_LOG);
        EXPECT_TRUE(
            WaitFor(10000, [&] { return Text(log).find("Check status") != std::string::npos; }));
        return dialog;
    }
    // Returns once the repair's click handler, whose report is in the log by now, has
    // returned. The repair starts the daemon before it reports, and a started process is
    // listed as soon as the call that started it has returned; so the process list then
    // holds every program the repair started.
    bool AwaitRepairsEnd(HWND dialog) {
        const bool answered = WaitUntilIdle(dialog);
        EXPECT_TRUE(answered) << "the main dialog took no message";
        return answered;
    }
    int Progress(HWND dialog) {
        return static_cast<int>(SendMessageA(GetDlgItem(dialog, IDC_PROGRESS), PBM_GETPOS, 0, 0));
    }
    HWND log = nullptr;
};

TEST_F(GuiRuntime, HealthyRuntimeNeedsNoRepair) {
    ASSERT_TRUE(InstallRuntime({}));
    Program tool(path);
    HWND dialog = StartAndAwaitCheck(tool);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(log), kHealthyReport);
    EXPECT_EQ(Progress(dialog), 100);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_REPAIR)));
    EXPECT_EQ(FocusOf(dialog), GetDlgItem(dialog, IDC_EXIT));
}

TEST_F(GuiRuntime, RepairRewritesCspAndStartsTheDaemon) {
    ASSERT_TRUE(InstallRuntime({.goodSignature = false, .daemonRunning = false}));
    // A program planted where an unquoted "C:\Program Files\..." command line would look
    // first; the repair must never start it.
    ASSERT_TRUE(CopyDaemonTo("C:\\Program.exe"));
    Program tool(path);
    HWND dialog = StartAndAwaitCheck(tool);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(log), kFaultyReport);
    EXPECT_EQ(Progress(dialog), 100);
    HWND repair = GetDlgItem(dialog, IDC_REPAIR);
    EXPECT_TRUE(IsWindowEnabled(repair));
    EXPECT_EQ(FocusOf(dialog), repair);
    ASSERT_FALSE(IsRunning("certd_tarn.exe"));

    PostMessageA(repair, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor(5000, [&] { return Text(log) == kRepairReport; })) << Text(log);
    EXPECT_EQ(Progress(dialog), 100);
    ASSERT_TRUE(AwaitRepairsEnd(dialog));
    EXPECT_TRUE(IsRunning("certd_tarn.exe"));
    EXPECT_FALSE(IsRunning("Program.exe")) << "the planted C:\\Program.exe was started";

    const char* csp =
        "SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\Vaultmark NimboNG CSP for Bank "
        "of quelmont";
    DWORD type = 0;
    EXPECT_EQ(ReadValue(csp, "Signature", &type), ExpectedSignature());
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    const std::vector<BYTE> run =
        ReadValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "tarn_certd", &type);
    EXPECT_EQ(std::string(run.begin(), run.end()), std::string(kDaemonPath) + '\0');

    // Repair stays enabled; a second click finds nothing left to do and empties the log.
    EXPECT_TRUE(IsWindowEnabled(repair));
    PostMessageA(repair, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor(5000, [&] { return Text(log).empty(); }));
}

const char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

bool WriteMachineValue(const char* key, const char* name, DWORD type, const void* data,
                       DWORD size) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) {
        return false;
    }
    const bool ok = RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size) ==
                    ERROR_SUCCESS;
    RegCloseKey(handle);
    return ok;
}

// The files the check looks for in the system folder and in the runtime folder.
const char* const kSystemFiles[] = {"tarncsp_1028.lng",  "tarncsp_1033.lng", "tarncsp_2052.lng",
                                    "tarnp11v211.sig",   "tarnp11v211.dll",  "tarnp11v211_s.sig",
                                    "tarnp11v211_s.dll", "msvcp60.dll"};
const char* const kRuntimeFiles[] = {"tarncertd_1028.lng", "tarncertd_1033.lng",
                                     "tarncertd_2052.lng", "tarnp11v211_s.reg", "certd_tarn.exe"};

// The repair's line for each of those files that is not there (Wine brings msvcp60.dll, for
// one), with the runtime folder's files looked for in `runtimeFolder`. `tail` is what the
// translation in use puts after "is not exist!".
std::string MissingFileLines(const std::string& runtimeFolder, const std::string& tail = "") {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, sizeof(system));
    std::string lines;
    const auto add = [&](const std::string& folder, const char* name) {
        if (GetFileAttributesA((folder + "\\" + name).c_str()) == INVALID_FILE_ATTRIBUTES) {
            lines += "File " + std::string(name) + " is not exist!" + tail + "\r\n";
        }
    };
    for (const char* name : kSystemFiles) add(system, name);
    for (const char* name : kRuntimeFiles) add(runtimeFolder, name);
    return lines;
}

// Every Run value that Windows would start at logon: REG_SZ and REG_EXPAND_SZ, as text.
std::vector<std::string> RunCommands() {
    std::vector<std::string> commands;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return commands;
    }
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameSize = sizeof(name);
        BYTE data[1024] = {};
        DWORD dataSize = sizeof(data) - 1;
        DWORD type = 0;
        if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS) {
            break;
        }
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            commands.emplace_back(reinterpret_cast<const char*>(data));
        }
    }
    RegCloseKey(key);
    return commands;
}

bool IsAbsolute(const std::string& path) {
    return path.rfind("\\\\", 0) == 0 ||
           (path.size() >= 3 && IsCharAlphaA(path[0]) && path[1] == ':' && path[2] == '\\');
}

// "ProgramFilesDir" made unreadable as a folder: deleted, or a number where a string belongs.
struct UnreadableProgramFiles {
    const char* name;
    bool (*spoil)();
};

void PrintTo(const UnreadableProgramFiles& u, std::ostream* os) { *os << u.name; }

const UnreadableProgramFiles kUnreadable[] = {
    {"absent",
     [] {
         HKEY key = nullptr;
         if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_SET_VALUE, &key) !=
             ERROR_SUCCESS) {
             return false;
         }
         const bool ok = RegDeleteValueA(key, "ProgramFilesDir") == ERROR_SUCCESS;
         RegCloseKey(key);
         return ok;
     }},
    {"dword_7",
     [] {
         const DWORD seven = 7;
         return WriteMachineValue(kCurrentVersionKey, "ProgramFilesDir", REG_DWORD, &seven,
                                  sizeof(seven));
     }},
};

class GuiPlantedDaemon : public GuiRuntime,
                         public ::testing::WithParamInterface<UnreadableProgramFiles> {};

// Any user can make C:\tarn_corvane and put a program there. With "ProgramFilesDir"
// unreadable the runtime folder is "\tarn_corvane" on the current drive; the tool, started
// from C:\ and elevated, must neither start that program nor register it for every logon.
TEST_P(GuiPlantedDaemon, RepairNeitherStartsNorRegistersIt) {
    ASSERT_TRUE(GetParam().spoil());
    CreateDirectoryA("C:\\tarn_corvane", nullptr);
    ASSERT_TRUE(CopyDaemonTo("C:\\tarn_corvane\\certd_tarn.exe"));
    Program tool(path, "C:\\");
    HWND dialog = StartAndAwaitCheck(tool);
    ASSERT_NE(dialog, nullptr);
    // The check still judges against "\tarn_corvane", where only the planted program lies.
    EXPECT_EQ(Text(log),
              "Check files: failed!\r\n\r\nCheck CSP: failed!\r\n\r\n"
              "Check Certificates Daemon: failed!\r\n\r\n"
              "Check status successfully! Need repair!\r\n");

    std::string expected = MissingFileLines("C:\\tarn_corvane");
    ASSERT_EQ(expected.find("certd_tarn.exe"), std::string::npos);
    expected +=
        "File(s) are not exist! Please reinstall USBKey runtime!\r\n"
        "Repair CSP, successfully!\r\nRepair Certificates Daemon,failed!\r\n";
    PostMessageA(GetDlgItem(dialog, IDC_REPAIR), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor(5000, [&] { return WholeText(log) == expected; })) << WholeText(log);
    EXPECT_EQ(Progress(dialog), 100);

    ASSERT_TRUE(AwaitRepairsEnd(dialog));
    EXPECT_FALSE(IsRunning("certd_tarn.exe")) << "the planted program was started";
    DWORD type = 0;
    EXPECT_TRUE(ReadValue(kRunKey, "tarn_certd", &type).empty()) << "tarn_certd was written";
    for (const std::string& command : RunCommands()) {
        EXPECT_TRUE(IsAbsolute(command)) << "a Run value holds a relative path: " << command;
    }
}

INSTANTIATE_TEST_SUITE_P(Gui, GuiPlantedDaemon, ::testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows starts only string Run values at logon: a REG_BINARY "tarn_certd" that spells the
// right path starts nothing, so the check fails it and the repair writes it as REG_SZ.
TEST_F(GuiRuntime, BinaryRunValueIsRewrittenAsAString) {
    ASSERT_TRUE(InstallRuntime({}));
    const std::string bytes = std::string(kDaemonPath) + '\0';
    ASSERT_TRUE(WriteMachineValue(kRunKey, "tarn_certd", REG_BINARY, bytes.data(),
                                  static_cast<DWORD>(bytes.size())));
    Program tool(path);
    HWND dialog = StartAndAwaitCheck(tool);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(log),
              "Check files: successfully!\r\n\r\nCheck CSP: successfully!\r\n\r\n"
              "Check Certificates Daemon: failed!\r\n\r\n"
              "Check status successfully! Need repair!\r\n");

    PostMessageA(GetDlgItem(dialog, IDC_REPAIR), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor(5000, [&] {
        return Text(log) == "Repair Certificates Daemon,successfully!\r\n";
    })) << Text(log);
    DWORD type = 0;
    const std::vector<BYTE> run = ReadValue(kRunKey, "tarn_certd", &type);
    EXPECT_EQ(std::string(run.begin(), run.end()), bytes);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    ASSERT_TRUE(AwaitRepairsEnd(dialog));
    const std::vector<RunningProcess> running = RunningProcesses();
    EXPECT_EQ(
        std::count_if(running.begin(), running.end(),
                      [](const RunningProcess& p) { return p.executable == "certd_tarn.exe"; }),
        1)
        << "the running daemon is not started a second time";
}

// The log pane holds far more than an edit control's default of about 30,000 characters: a
// long translation of the missing-file line, once for each runtime file this bare prefix
// lacks, still leaves the repair's last lines in the log.
TEST_F(GuiRuntime, LongTranslationLeavesTheRepairsLastLinesInTheLog) {
    const std::string missing = "File %s is not exist! " + std::string(3000, '.');
    ASSERT_TRUE(InstallLanguageFile(
        "Kestrove_" + std::to_string(GetUserDefaultLangID()) + ".lng",
        "[settings]\r\nCodePage=1252\r\nLanguage=Long\r\n[strings]\r\n12002=" + missing + "\r\n"));
    Program tool(path);
    HWND dialog = StartAndAwaitCheck(tool);
    ASSERT_NE(dialog, nullptr);

    std::string expected =
        MissingFileLines("C:\\Program Files\\tarn_corvane", " " + std::string(3000, '.'));
    expected +=
        "File(s) are not exist! Please reinstall USBKey runtime!\r\n"
        "Repair CSP, successfully!\r\nRepair Certificates Daemon,successfully!\r\n";
    ASSERT_GT(expected.size(), 30000u);
    PostMessageA(GetDlgItem(dialog, IDC_REPAIR), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor(10000, [&] { return WholeText(log) == expected; }))
        << WholeText(log).size() << " characters, ending "
        << WholeText(log).substr(std::max<std::size_t>(WholeText(log).size(), 80) - 80);
}

}  // namespace
}  // namespace kestrove::e2e

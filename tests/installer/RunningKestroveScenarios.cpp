// The setup and the uninstaller while the installed Kestrove runs, or while a kestrove-check
// does (which holds no mutex, only its file): they touch nothing until it has ended. Silent,
// they exit with 32 and leave every file (bytes and times), the shortcut and the uninstall
// entry as they were; asked, they offer Retry and Cancel: Cancel leaves everything as it was,
// Retry asks again while it still runs and goes ahead once it has ended.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "res/resource.h"
#include "tests/installer/Installation.h"
#include "tools/driving/Dialogs.h"
#include "tools/driving/Files.h"
#include "tools/driving/Processes.h"
#include "tools/driving/Waiting.h"

namespace kestrove::installer_tests {
namespace {

using namespace kestrove::driving;

constexpr DWORD kInUse = 32;     // the documented status of a silent run that was refused
constexpr DWORD kCancelled = 1;  // NSIS's own for a user who cancelled
constexpr int kNextButton = 1;   // NSIS's Install, Uninstall, Close and Finish

// What keeps the installed files in use.
enum class Holder { Kestrove, Check };
// How the setup or the uninstaller runs, and what the person answers when asked.
enum class Answer { Silent, Cancel, Retry };

struct RunningCase {
    const char* name;
    Holder holder;
    Answer answer;
    friend void PrintTo(const RunningCase& c, std::ostream* os) { *os << c.name; }
};

std::string Reason(Holder holder) {
    return holder == Holder::Kestrove
               ? "Kestrove is running."
               : "C:\\Program Files\\Kestrove\\kestrove-check.exe is in use by another program.";
}
std::string Question(Holder holder, const std::string& what) {
    return Reason(holder) +
           "\r\n\r\nClose Kestrove and kestrove-check, then choose Retry. Cancel ends the " + what +
           " and leaves everything as it is.";
}

class RunningKestrove : public ::testing::TestWithParam<RunningCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(KeepShortcutsInPrefix());
        ASSERT_EQ(RunToEnd(SetupCommand(L"/S")), 0u) << "the install the scenario starts from";
    }

    // Starts what holds the install and returns once it does.
    void Hold(Holder holder) {
        if (holder == Holder::Kestrove) {
            holding.emplace(InstallFolder() + L"\\Kestrove.exe");
            mainDialog = holding->WaitForDialog(20000);
            ASSERT_NE(mainDialog, nullptr) << "Kestrove's main dialog did not appear";
        } else {
            // A kestrove-check that a script has started: the process exists and holds its
            // file, and, suspended, it goes on holding it until we end it.
            holding.emplace(
                CommandLine{L"\"" + InstallFolder() + L"\\kestrove-check.exe\"", CREATE_SUSPENDED});
            ASSERT_TRUE(holding->Started()) << "kestrove-check did not start";
        }
    }
    // Ends it: Exit on Kestrove's main dialog, as its user would; a kestrove-check is ended.
    void Release() {
        if (mainDialog != nullptr) {
            Press(mainDialog, IDC_EXIT);
            ASSERT_TRUE(holding->WaitForExit(10000)) << "Exit did not end Kestrove";
        }
        holding.reset();
    }

    // Asked while it runs: the message box of `process` and its words. A first Retry while
    // it still runs must bring the question back, not go ahead.
    void ExpectQuestion(Program& process, const std::string& caption, const std::string& what) {
        const Holder holder = GetParam().holder;
        MessageBoxView box = WaitForMessageBox(process.Id(), 20000);
        ASSERT_NE(box.window, nullptr) << "no question; exit status " << process.ExitStatus();
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.text, Question(holder, what));
        if (GetParam().answer == Answer::Cancel) {
            Press(box.window, IDCANCEL);
            return;
        }
        Press(box.window, IDRETRY);
        ASSERT_TRUE(WaitFor(20000, [&] { return !IsWindow(box.window); }));
        box = WaitForMessageBox(process.Id(), 20000);
        ASSERT_NE(box.window, nullptr)
            << "Retry went ahead while it still ran; exit status " << process.ExitStatus();
        EXPECT_EQ(box.text, Question(holder, what));
        ASSERT_NO_FATAL_FAILURE(Release());
        Press(box.window, IDRETRY);
    }

    // The refused run changed nothing, and what held the install still runs.
    void ExpectUnchanged(const Installation& before) {
        EXPECT_EQ(ReadInstallation(), before);
        EXPECT_TRUE(holding && holding->Running()) << "what held the install has ended";
    }

    std::optional<Program> holding;
    HWND mainDialog = nullptr;
};

std::string CaseName(const ::testing::TestParamInfo<RunningCase>& info) { return info.param.name; }

const RunningCase kCases[] = {
    {"KestroveSilent", Holder::Kestrove, Answer::Silent},
    {"CheckSilent", Holder::Check, Answer::Silent},
    {"KestroveCancel", Holder::Kestrove, Answer::Cancel},
    {"KestroveRetry", Holder::Kestrove, Answer::Retry},
    {"CheckRetry", Holder::Check, Answer::Retry},
};

// As a deployment tool runs it: the registered quiet command, which waits and tells. Its own
// file and the folder are left to a copy of it that removes them once it has ended; that copy
// is waited for too. The quiet command's exit code.
DWORD RunQuietUninstall() {
    Program quiet(CommandLine{EntryString(L"QuietUninstallString")});
    if (!quiet.WaitForExit(120000)) return STILL_ACTIVE;
    Program remover(ChildOf(quiet.Id()));  // none when refused, or when it has already ended
    if (remover.Started()) remover.WaitForExit(20000);
    return quiet.ExitCode();
}

using UninstallWhileRunning = RunningKestrove;

TEST_P(UninstallWhileRunning, RemovesNothingUntilItHasEnded) {
    ASSERT_NO_FATAL_FAILURE(Hold(GetParam().holder));
    const Installation before = ReadInstallation();
    ASSERT_TRUE(before.folder && before.shortcut && before.entry)
        << ::testing::PrintToString(before);

    if (GetParam().answer == Answer::Silent) {
        EXPECT_EQ(RunQuietUninstall(), kInUse);
        ExpectUnchanged(before);
        ASSERT_NO_FATAL_FAILURE(Release());
        EXPECT_EQ(RunQuietUninstall(), 0u);
        const Installation after = ReadInstallation();
        EXPECT_TRUE(after.Empty()) << ::testing::PrintToString(after);
        return;
    }

    // As Programs and Features runs it: the registered command, which hands the work to a copy
    // of itself in the temporary folder and returns; the copy is the one that asks.
    Program launcher(CommandLine{EntryString(L"UninstallString")});
    ASSERT_TRUE(launcher.WaitForExit(20000)) << "the uninstaller did not hand over";
    DWORD copyId = 0;
    WaitFor(20000, [&] { return (copyId = ChildOf(launcher.Id())) != 0; });
    Program uninstaller(copyId);
    ASSERT_TRUE(uninstaller.Started()) << "no copy of the uninstaller runs";
    HWND window = uninstaller.WaitForDialog(20000);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForButton(window, kNextButton, "&Uninstall"));
    Press(window, kNextButton);

    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(uninstaller, "Kestrove 1.0 Uninstall", "uninstall"));
    if (GetParam().answer == Answer::Cancel) {
        ASSERT_TRUE(uninstaller.WaitForExit(20000));
        EXPECT_EQ(uninstaller.ExitCode(), kCancelled);
        ExpectUnchanged(before);
        return;
    }
    ASSERT_TRUE(WaitForButton(window, kNextButton, "&Close"))
        << "the uninstall did not finish; exit status " << uninstaller.ExitStatus();
    Press(window, kNextButton);
    ASSERT_TRUE(uninstaller.WaitForExit(20000));
    EXPECT_EQ(uninstaller.ExitCode(), 0u);
    const Installation after = ReadInstallation();
    EXPECT_TRUE(after.Empty()) << ::testing::PrintToString(after);
}

INSTANTIATE_TEST_SUITE_P(Cases, UninstallWhileRunning, ::testing::ValuesIn(kCases), CaseName);

// Installed as the setup packs it: the built files, the uninstaller, the shortcut, the version.
void ExpectInstalledAsBuilt(const Installation& installation) {
    for (const auto& [inside, bytes] : BuiltFiles()) {
        auto found = installation.files.find(inside);
        ASSERT_NE(found, installation.files.end()) << inside << " is not installed";
        EXPECT_TRUE(found->second.bytes == bytes) << inside << " is not installed as built";
    }
    EXPECT_TRUE(installation.files.contains("uninstall.exe"));
    EXPECT_TRUE(installation.shortcut);
    EXPECT_EQ(installation.Value("DisplayVersion"), "REG_SZ:1.0");
}

using InstallOverRunning = RunningKestrove;

TEST_P(InstallOverRunning, ReplacesNothingUntilItHasEnded) {
    // An older install to be put right: one of its language files and its version differ from
    // what the setup brings, so both a refusal and a completed install show.
    ASSERT_TRUE(WriteBytes(InstallFolder() + L"\\lang\\Kestrove_1028.lng", "[settings]\r\n"));
    ASSERT_TRUE(SetEntryString(L"DisplayVersion", L"0.9"));
    ASSERT_NO_FATAL_FAILURE(Hold(GetParam().holder));
    const Installation before = ReadInstallation();

    if (GetParam().answer == Answer::Silent) {
        EXPECT_EQ(RunToEnd(SetupCommand(L"/S")), kInUse);
        ExpectUnchanged(before);
        ASSERT_NO_FATAL_FAILURE(Release());
        EXPECT_EQ(RunToEnd(SetupCommand(L"/S")), 0u);
        ExpectInstalledAsBuilt(ReadInstallation());
        return;
    }

    Program setup(SetupCommand(L""));
    HWND window = setup.WaitForDialog(20000);
    ASSERT_NE(window, nullptr) << "the setup showed no window";
    ASSERT_TRUE(WaitForButton(window, kNextButton, "&Install"));
    Press(window, kNextButton);

    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(setup, "Kestrove 1.0 Setup", "setup"));
    if (GetParam().answer == Answer::Cancel) {
        ASSERT_TRUE(setup.WaitForExit(20000));
        EXPECT_EQ(setup.ExitCode(), kCancelled);
        ExpectUnchanged(before);
        return;
    }
    ASSERT_TRUE(WaitForButton(window, kNextButton, "&Finish"))
        << "the install did not finish; exit status " << setup.ExitStatus();
    // The finish page would start Kestrove; the scenario has no use for it.
    HWND run = DescendantStartingWith(window, "&Run ");
    ASSERT_NE(run, nullptr) << "no Run box on the finish page";
    PostMessageA(run, BM_CLICK, 0, 0);
    ASSERT_TRUE(
        WaitFor(10000, [&] { return SendMessageA(run, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));
    Press(window, kNextButton);
    ASSERT_TRUE(setup.WaitForExit(20000));
    EXPECT_EQ(setup.ExitCode(), 0u);
    ExpectInstalledAsBuilt(ReadInstallation());
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallOverRunning, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace kestrove::installer_tests

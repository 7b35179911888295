// The status check and the repair as a person sees them: the log pane's exact text, the
// progress bar, the Repair button, and what the repair changed on the machine.

#include <gtest/gtest.h>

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
    EXPECT_TRUE(WaitFor(5000, [] { return IsRunning("certd_tarn.exe"); }));
    Sleep(300);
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

}  // namespace
}  // namespace kestrove::e2e

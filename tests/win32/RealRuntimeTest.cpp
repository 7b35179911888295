// The status check and the repair with the real registry, files and process list of a Wine
// prefix that runtime-scenario.sh seeded, 32-bit or 64-bit. Without a seed there is nothing
// to look at.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "i18n/StringCatalog.h"
#include "platform/win32/Win32Machine.h"
#include "runtime/CheckStatus.h"
#include "runtime/RepairRuntime.h"
#include "tests/fakes/RecordingViews.h"

namespace kestrove::runtime {
namespace {

using fakes::RecordingLog;

class RealRuntime : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* value = std::getenv("KESTROVE_SEEDED");
        if (value == nullptr) GTEST_SKIP() << "needs a prefix seeded by runtime-scenario.sh";
        seed = value;
    }
    RuntimeMachine Machine() {
        const platform::Machine machine = win32.View();
        return RuntimeMachine{machine.registry, machine.files, machine.processes};
    }
    bool DaemonListed() {
        std::vector<std::string> names;
        return win32.View().processes.ListExecutableNames(names) &&
               std::find(names.begin(), names.end(), "certd_tarn.exe") != names.end();
    }
    // What the runtime's 32-bit installer put below the 32-bit view's "ProgramFilesDir".
    static std::string ExpectedDaemonPath() {
        BOOL wow64 = FALSE;
        return IsWow64Process(GetCurrentProcess(), &wow64) && wow64
                   ? "C:\\Program Files (x86)\\tarn_corvane\\certd_tarn.exe"
                   : "C:\\Program Files\\tarn_corvane\\certd_tarn.exe";
    }
    platform::Win32Machine win32;
    const i18n::StringCatalog english;
    std::string seed;
};

TEST_F(RealRuntime, CheckAndRepairAsSeeded) {
    RecordingLog log;
    const RuntimeState state = CheckStatus(Machine(), english, log);
    ASSERT_FALSE(log.progress.empty());
    EXPECT_EQ(log.progress.back(), 100);
    // Also on 64-bit Windows, where the files were seeded into SysWOW64: a 32-bit program is
    // shown that folder as system32, and the paths it writes name it so.
    EXPECT_EQ(state.systemFolder, "C:\\windows\\system32");
    EXPECT_EQ(state.daemonPath, ExpectedDaemonPath());

    if (seed == "healthy") {
        EXPECT_EQ(log.text,
                  "Check files: successfully!\r\n\r\nCheck CSP: successfully!\r\n\r\n"
                  "Check Certificates Daemon: successfully!\r\n\r\n"
                  "Check status successfully! Need NOT repair!\r\n");
        EXPECT_TRUE(state.Flags().daemonRunning);
        return;
    }

    EXPECT_EQ(log.text,
              "Check files: successfully!\r\n\r\nCheck CSP: failed!\r\n\r\n"
              "Check Certificates Daemon: failed!\r\n\r\n"
              "Check status successfully! Need repair!\r\n");
    EXPECT_FALSE(state.Flags().daemonRunning);
    ASSERT_FALSE(DaemonListed());

    const RepairOutcome outcome = RepairRuntime(state, state.Flags(), Machine(), english, log);
    EXPECT_EQ(outcome.daemonStart, DaemonStart::Started);
    EXPECT_EQ(log.text,
              "Repair CSP, successfully!\r\nRepair Certificates Daemon,successfully!\r\n");
    ASSERT_FALSE(log.progress.empty());
    EXPECT_EQ(log.progress.back(), 100);
    const DWORD start = GetTickCount();
    while (!DaemonListed() && GetTickCount() - start < 5000) Sleep(50);
    EXPECT_TRUE(DaemonListed()) << "the repair started the stand-in daemon";

    // A fresh check now finds nothing wrong.
    RecordingLog second;
    EXPECT_FALSE(CheckStatus(Machine(), english, second).Flags().NeedsRepair()) << second.text;
}

}  // namespace
}  // namespace kestrove::runtime

// The status check and the repair with the real registry, files and process list of a Wine
// prefix that runtime-scenario.sh seeded. Without a seed there is nothing to look at.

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
        // English texts: a folder with no language file in it.
        i18n::StringCatalog& catalog = i18n::StringCatalog::ResetInstance(win32.View().session);
        catalog.SetLanguageFolder("C:\\no-such-folder");
        catalog.SetBaseName("Kestrove");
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
    platform::Win32Machine win32;
    std::string seed;
};

TEST_F(RealRuntime, CheckAndRepairAsSeeded) {
    RuntimeState state;
    RecordingLog log;
    CheckStatus(state, Machine(), log);
    ASSERT_FALSE(log.progress.empty());
    EXPECT_EQ(log.progress.back(), 100);
    EXPECT_EQ(state.systemFolder, "C:\\windows\\system32");
    EXPECT_EQ(state.daemonPath, "C:\\Program Files\\tarn_corvane\\certd_tarn.exe");

    if (seed == "healthy") {
        EXPECT_EQ(log.text,
                  "Check files: successfully!\r\n\r\nCheck CSP: successfully!\r\n\r\n"
                  "Check Certificates Daemon: successfully!\r\n\r\n"
                  "Check status successfully! Need NOT repair!\r\n");
        EXPECT_TRUE(state.flags.daemonRunning);
        return;
    }

    EXPECT_EQ(log.text,
              "Check files: successfully!\r\n\r\nCheck CSP: failed!\r\n\r\n"
              "Check Certificates Daemon: failed!\r\n\r\n"
              "Check status successfully! Need repair!\r\n");
    EXPECT_FALSE(state.flags.daemonRunning);
    ASSERT_FALSE(DaemonListed());

    RepairRuntime(state, Machine(), log);
    EXPECT_EQ(log.text,
              "Repair CSP, successfully!\r\nRepair Certificates Daemon,successfully!\r\n");
    ASSERT_FALSE(log.progress.empty());
    EXPECT_EQ(log.progress.back(), 100);
    const DWORD start = GetTickCount();
    while (!DaemonListed() && GetTickCount() - start < 5000) Sleep(50);
    EXPECT_TRUE(DaemonListed()) << "the repair started the stand-in daemon";

    // A fresh check now finds nothing wrong.
    RuntimeState again;
    RecordingLog second;
    CheckStatus(again, Machine(), second);
    EXPECT_FALSE(again.flags.NeedsRepair()) << second.text;
}

}  // namespace
}  // namespace kestrove::runtime

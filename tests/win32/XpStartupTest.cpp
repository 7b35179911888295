// Start-up on Windows before Vista, for real: in a prefix that reports Windows XP
// (tests/win32/xp-scenario.sh), the version reads 5.x and start-up goes straight on without
// asking for the process token's elevation at all. In any other prefix there is nothing to see.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "app/ToolApp.h"
#include "i18n/StringCatalog.h"
#include "platform/win32/Win32Machine.h"
#include "tests/fakes/RecordingViews.h"

namespace kestrove::platform {
namespace {

// The real session, counting the elevation questions start-up asks.
class CountingSession final : public Session {
  public:
    explicit CountingSession(Session& real) : real(real) {}
    int tokenQuestions = 0;

    bool GetVersion(OsVersion& version) override { return real.GetVersion(version); }
    Elevation QueryElevation() override {
        ++tokenQuestions;
        return real.QueryElevation();
    }
    std::optional<std::string> ExecutablePath() override { return real.ExecutablePath(); }
    std::optional<std::string> ExecutablePathUtf8() override { return real.ExecutablePathUtf8(); }
    ReadingFile OpenForReading(const std::string& utf8Path) override {
        return real.OpenForReading(utf8Path);
    }
    bool ShellExecuteRunas(const std::string& file, const char* parameters) override {
        ++relaunches;
        return real.ShellExecuteRunas(file, parameters);
    }
    std::uint16_t UserLanguage() override { return real.UserLanguage(); }
    std::uint32_t RegisterMessage(const std::string& name) override {
        return real.RegisterMessage(name);
    }
    MutexOutcome CreateNamedMutex(const std::string& name) override {
        return real.CreateNamedMutex(name);
    }
    void BroadcastActivation(std::uint32_t message) override { real.BroadcastActivation(message); }
    int relaunches = 0;

  private:
    Session& real;
};

TEST(XpStartup, NoElevationStepBeforeVista) {
    if (std::getenv("KESTROVE_EXPECT_XP") == nullptr) {
        GTEST_SKIP() << "needs a prefix set to Windows XP (xp-scenario.sh)";
    }
    Win32Machine win32;
    const Machine machine = win32.View();
    OsVersion version;
    ASSERT_TRUE(machine.session.GetVersion(version));
    EXPECT_EQ(version.platformId, 2u);
    EXPECT_EQ(version.major, 5u) << "the prefix does not report Windows XP";

    CountingSession session(machine.session);
    i18n::StringCatalog catalog(session);
    fakes::RecordingShell shell;
    app::ToolApp app(session, machine.registry, catalog, shell);
    EXPECT_FALSE(app::IsVistaOrLater(session));
    EXPECT_EQ(app.Run(), app::StartupEnding::DialogClosed);
    EXPECT_EQ(session.tokenQuestions, 0) << "no elevation query before Vista";
    EXPECT_EQ(session.relaunches, 0);
    EXPECT_EQ(shell.dialogs, 1);
}

}  // namespace
}  // namespace kestrove::platform

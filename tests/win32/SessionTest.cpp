// The real session under Wine: version, elevation, the own path, and the single-instance
// primitives that start-up builds on.

#include <gtest/gtest.h>
#include <windows.h>

#include "app/ToolApp.h"
#include "i18n/StringCatalog.h"
#include "platform/Registry.h"
#include "platform/win32/Win32Machine.h"
#include "tests/fakes/RecordingViews.h"

namespace kestrove::platform {
namespace {

TEST(Win32Session, ReportsAnNtVersionAndAReadableToken) {
    Win32Session session;
    OsVersion version;
    ASSERT_TRUE(session.GetVersion(version));
    EXPECT_EQ(version.platformId, 2u);
    EXPECT_GE(version.major, 5u);

    TokenHandle token = 0;
    ASSERT_TRUE(session.OpenOwnToken(token));
    std::uint32_t elevation = 99;
    EXPECT_TRUE(session.ReadTokenElevation(token, elevation));
    EXPECT_LE(elevation, 1u);
    session.CloseToken(token);
}

TEST(Win32Session, ExecutablePathIsTheWholeOwnPath) {
    Win32Session session;
    std::optional<std::string> path = session.ExecutablePath();
    ASSERT_TRUE(path.has_value());
    EXPECT_NE(path->find('\\'), std::string::npos);
    EXPECT_EQ(path->substr(path->size() - 15), "win32_tests.exe");
    EXPECT_EQ(GetFileAttributesA(path->c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(Win32Session, SingleInstancePrimitives) {
    Win32Session session;
    const std::string name = "kestrove_test_" + std::to_string(GetCurrentProcessId());
    const std::uint32_t message = session.RegisterMessage(name);
    EXPECT_GE(message, 0xC000u);
    EXPECT_EQ(session.RegisterMessage(name), message) << "same name, same message";
    EXPECT_EQ(session.CreateNamedMutex(name), MutexOutcome::Created);
    EXPECT_EQ(session.CreateNamedMutex(name), MutexOutcome::AlreadyExists);
    EXPECT_NE(session.UserDefaultLangId(), 0);
}

using fakes::RecordingShell;

// Wine runs programs elevated, so start-up goes straight on; the second start in the same
// session finds the mutex and hands over.
TEST(Win32Startup, FirstRunsTheDialogSecondHandsOver) {
    Win32Machine win32;
    const Machine machine = win32.View();
    i18n::StringCatalog::ResetInstance(machine.session);
    RecordingShell shell;
    app::ToolApp first(machine.session, machine.registry, shell);
    EXPECT_EQ(first.Run(), app::StartupEnding::DialogClosed);
    app::ToolApp second(machine.session, machine.registry, shell);
    EXPECT_EQ(second.Run(), app::StartupEnding::SecondInstance);
    EXPECT_EQ(shell.dialogs, 1);
    EXPECT_EQ(second.activationMessage, first.activationMessage);
}

}  // namespace
}  // namespace kestrove::platform

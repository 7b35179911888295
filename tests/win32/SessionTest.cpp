// The real session under Wine: version, elevation, the own path, and the single-instance
// primitives that start-up builds on.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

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

    // Wine runs every program elevated.
    EXPECT_EQ(session.QueryElevation(), Elevation::Elevated);
}

TEST(Win32Session, ExecutablePathIsTheWholeOwnPath) {
    Win32Session session;
    std::optional<std::string> path = session.ExecutablePath();
    ASSERT_TRUE(path.has_value());
    EXPECT_NE(path->find('\\'), std::string::npos);
    EXPECT_EQ(path->substr(path->size() - 15), "win32_tests.exe");
    EXPECT_EQ(GetFileAttributesA(path->c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// Files are named to the session in UTF-8 and opened by their wide names, so a folder that no
// ANSI code page spells (Chinese and Arabic here) is reached; bytes that are not UTF-8 name
// nothing.
TEST(Win32Session, OpensFilesByUtf8NamesOutsideTheCodePage) {
    Win32Session session;
    EXPECT_EQ(session.ExecutablePathUtf8(), session.ExecutablePath()) << "an ASCII path";

    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder = std::wstring(temp) + L"\u94F6\u884C \u0623\u062F\u0627\u0629";
    const std::wstring file = folder + L"\\f.lng";
    CreateDirectoryW(folder.c_str(), nullptr);
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, "[s]\nk=v\n", 8, &written, nullptr);
    CloseHandle(handle);

    char utf8Temp[4 * MAX_PATH] = {};
    ASSERT_GT(
        WideCharToMultiByte(CP_UTF8, 0, temp, -1, utf8Temp, sizeof(utf8Temp), nullptr, nullptr), 0);
    const std::string name =
        std::string(utf8Temp) + "\xE9\x93\xB6\xE8\xA1\x8C \xD8\xA3\xD8\xAF\xD8\xA7\xD8\xA9\\f.lng";
    {
        const ReadingFile opened = session.OpenForReading(name);
        ASSERT_NE(opened, nullptr) << name;
        char bytes[16] = {};
        EXPECT_EQ(std::fread(bytes, 1, sizeof(bytes), opened.get()), 8u);
        EXPECT_STREQ(bytes, "[s]\nk=v\n");
    }
    EXPECT_EQ(session.OpenForReading(std::string(utf8Temp) + "\xE9\x93\\f.lng"), nullptr)
        << "a cut UTF-8 sequence";
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(Win32Session, SingleInstancePrimitives) {
    Win32Session session;
    const std::string name = "kestrove_test_" + std::to_string(GetCurrentProcessId());
    const std::uint32_t message = session.RegisterMessage(name);
    EXPECT_GE(message, 0xC000u);
    EXPECT_EQ(session.RegisterMessage(name), message) << "same name, same message";
    EXPECT_EQ(session.CreateNamedMutex(name), MutexOutcome::Created);
    EXPECT_EQ(session.CreateNamedMutex(name), MutexOutcome::AlreadyExists);
    EXPECT_NE(session.UserLanguage(), 0);
}

using fakes::RecordingShell;

// Wine runs programs elevated, so start-up goes straight on; the second start in the same
// session finds the mutex and hands over.
TEST(Win32Startup, FirstRunsTheDialogSecondHandsOver) {
    Win32Machine win32;
    const Machine machine = win32.View();
    i18n::StringCatalog catalog(machine.session);
    RecordingShell shell;
    app::ToolApp first(machine.session, machine.registry, catalog, shell);
    EXPECT_EQ(first.Run(), app::StartupEnding::DialogClosed);
    app::ToolApp second(machine.session, machine.registry, catalog, shell);
    EXPECT_EQ(second.Run(), app::StartupEnding::SecondInstance);
    EXPECT_EQ(shell.dialogs, 1);
    EXPECT_EQ(second.activationMessage, first.activationMessage);
}

}  // namespace
}  // namespace kestrove::platform

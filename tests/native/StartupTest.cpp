// Start-up's decisions on a fake session: which of the four endings each machine state
// leads to, and what was (and was not) asked of the system on the way.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/ToolApp.h"
#include "i18n/StringCatalog.h"
#include "tests/fakes/FakeMachine.h"
#include "tests/fakes/FakeSession.h"
#include "tests/fakes/RecordingViews.h"

namespace kestrove::app {
namespace {

using fakes::FakeSession;
using platform::MutexOutcome;

using fakes::RecordingShell;

struct StartupCase {
    const char* name;
    void (*arrange)(FakeSession&);
    StartupEnding ending;
    bool relaunched;  // ShellExecuteRunas was called
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

const StartupCase kCases[] = {
    {"elevated_vista", [](FakeSession&) {}, StartupEnding::DialogClosed, false},
    {"unelevated_vista_relaunches", [](FakeSession& s) { s.tokenElevation = 0; },
     StartupEnding::RelaunchedElevated, true},
    {"refused_relaunch_still_ends",
     [](FakeSession& s) {
         s.tokenElevation = 0;
         s.relaunchSucceeds = false;
     },
     StartupEnding::RelaunchedElevated, true},
    {"unelevated_without_whole_path_ends_without_starting_anything",
     [](FakeSession& s) {
         s.tokenElevation = 0;
         s.executablePath.reset();
     },
     StartupEnding::RelaunchedElevated, false},
    {"pre_vista_unelevated_runs",
     [](FakeSession& s) {
         s.version = {2, 5};
         s.tokenElevation = 0;
     },
     StartupEnding::DialogClosed, false},
    {"non_nt_platform_runs",
     [](FakeSession& s) {
         s.version = {1, 6};
         s.tokenElevation = 0;
     },
     StartupEnding::DialogClosed, false},
    {"version_query_failing_runs",
     [](FakeSession& s) {
         s.versionSucceeds = false;
         s.tokenElevation = 0;
     },
     StartupEnding::DialogClosed, false},
    {"token_not_opened_runs_unelevated", [](FakeSession& s) { s.tokenOpens = false; },
     StartupEnding::DialogClosed, false},
    {"token_not_read_runs_unelevated",
     [](FakeSession& s) {
         s.tokenReads = false;
         s.tokenElevation = 0;
     },
     StartupEnding::DialogClosed, false},
    {"registration_failure", [](FakeSession& s) { s.registeredMessage = 0; },
     StartupEnding::RegistrationFailed, false},
    {"second_instance", [](FakeSession& s) { s.mutexOutcome = MutexOutcome::AlreadyExists; },
     StartupEnding::SecondInstance, false},
    {"failed_mutex_runs_unprotected", [](FakeSession& s) { s.mutexOutcome = MutexOutcome::Failed; },
     StartupEnding::DialogClosed, false},
};

class StartupEndings : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupEndings, EndAsExpectedAndAlwaysReportDoNotRun) {
    const StartupCase& c = GetParam();
    FakeSession session;
    fakes::FakeRegistry registry;
    c.arrange(session);
    i18n::StringCatalog::ResetInstance(session);
    RecordingShell shell;
    ToolApp app(session, registry, shell);

    EXPECT_EQ(app.Run(), c.ending);
    EXPECT_EQ(session.Called("ShellExecuteRunas"), c.relaunched);
    EXPECT_EQ(session.openTokens, 0) << "every opened token is closed";
    EXPECT_EQ(shell.dialogs, c.ending == StartupEnding::DialogClosed ? 1 : 0);

    switch (c.ending) {
        case StartupEnding::RelaunchedElevated:
            // A relaunching process reaches neither the language, the instance test nor a window.
            EXPECT_FALSE(session.Called("RegisterMessage"));
            EXPECT_FALSE(session.Called("CreateNamedMutex"));
            EXPECT_FALSE(i18n::StringCatalog::Instance().LoadAttempted());
            break;
        case StartupEnding::RegistrationFailed:
            EXPECT_EQ(shell.errors, std::vector<std::string>{"Can not initialize!"});
            EXPECT_FALSE(session.Called("CreateNamedMutex"));
            break;
        case StartupEnding::SecondInstance:
            EXPECT_TRUE(session.Called("PostBroadcast 49443 1 0"));
            EXPECT_TRUE(shell.errors.empty());
            break;
        case StartupEnding::DialogClosed:
            EXPECT_EQ(shell.dialogMessage, 0xC123u);
            EXPECT_EQ(app.activationMessage, 0xC123u);
            EXPECT_FALSE(session.Called("PostBroadcast"));
            EXPECT_TRUE(shell.errors.empty());
            break;
    }

    ToolApp again(session, registry, shell);
    EXPECT_FALSE(again.InitInstance());
}

INSTANTIATE_TEST_SUITE_P(Startup, StartupEndings, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, RelaunchPassesTheOwnPathAndNoParameters) {
    FakeSession session;
    fakes::FakeRegistry registry;
    session.tokenElevation = 0;
    session.executablePath = "C:\\Program Files\\Tool\\Kestrove.exe";
    i18n::StringCatalog::ResetInstance(session);
    RecordingShell shell;
    ToolApp(session, registry, shell).Run();
    EXPECT_TRUE(session.Called("ShellExecuteRunas C:\\Program Files\\Tool\\Kestrove.exe (null)"));
}

// Only the order of the steps matters: elevation is settled before anything else, the
// language before the single-instance test, and the activation message exists before the
// mutex can make this process the one that receives it.
TEST(Startup, RunsItsStepsInOrder) {
    FakeSession session;
    fakes::FakeRegistry registry;
    i18n::StringCatalog::ResetInstance(session);
    RecordingShell shell;
    ToolApp(session, registry, shell).Run();
    const auto at = [&](const std::string& call) {
        const auto found = std::find(session.calls.begin(), session.calls.end(), call);
        EXPECT_NE(found, session.calls.end()) << call << " was not called";
        return found - session.calls.begin();
    };
    const auto elevation = at("ReadTokenElevation");
    const auto language = std::min(at("UserDefaultLangId"), at("ExecutablePathUtf8"));
    const auto message = at("RegisterMessage tarn_tool_single_instance_msgid");
    const auto mutex = at("CreateNamedMutex tarn_tool_single_instance_msgid");
    EXPECT_LT(at("GetVersion"), elevation);
    EXPECT_LT(elevation, language);
    EXPECT_LT(language, message);
    EXPECT_LT(message, mutex);
}

TEST(Startup, SelectsTheUserLanguageAndTheLangFolderBesideTheProgram) {
    FakeSession session;
    fakes::FakeRegistry registry;
    session.userLangId = 2052;
    // Installed under a folder outside the ANSI code page, which the ANSI call spells "?":
    // the folder comes from the wide-character call.
    session.executablePath = "C:\\Program Files\\?? ??\\Kestrove.exe";
    session.executablePathUtf8 = "C:\\Program Files\\银行 工具\\Kestrove.exe";
    i18n::StringCatalog& catalog = i18n::StringCatalog::ResetInstance(session);
    RecordingShell shell;
    ToolApp(session, registry, shell).SelectLanguage();
    EXPECT_EQ(catalog.LanguageId(), 2052);
    EXPECT_EQ(catalog.BaseName(), "Kestrove");
    EXPECT_EQ(catalog.LanguageFolder(), "C:\\Program Files\\银行 工具\\lang\\");
}

struct ElevationCase {
    bool opens, reads;
    std::uint32_t value;
    std::int32_t result;
    std::uint32_t flag;  // what the flag holds afterwards, starting from 7
};

TEST(Startup, QueryElevationResultsAndFlag) {
    const ElevationCase cases[] = {
        {true, true, 1, kSOk, 1},    {true, true, 0, kSFalse, 0}, {true, true, 42, kSOk, 1},
        {false, true, 1, kEFail, 7}, {true, false, 1, kEFail, 7},
    };
    for (const ElevationCase& c : cases) {
        FakeSession session;
        fakes::FakeRegistry registry;
        session.tokenOpens = c.opens;
        session.tokenReads = c.reads;
        session.tokenElevation = c.value;
        RecordingShell shell;
        ToolApp app(session, registry, shell);
        std::uint32_t flag = 7;
        EXPECT_EQ(app.QueryElevation(&flag), c.result);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(session.openTokens, 0);
        EXPECT_EQ(app.QueryElevation(nullptr), c.result) << "the flag is optional";
    }
}

}  // namespace
}  // namespace kestrove::app

namespace kestrove::app {
namespace {

using platform::kRegBinary;
using platform::kRegDword;
using platform::kRegSz;

struct SelectionCase {
    const char* name;
    bool keyExists;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::int32_t expected;  // the identifier handed to the catalogue
};

std::vector<std::uint8_t> Text(const std::string& text) {
    return platform::RegistryStringData(text);
}

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

// n ones as a number, accumulated modulo 2^32 like the conversion does.
constexpr std::int32_t WrappedOnes(int n) {
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = value * 10u + 1u;
    return static_cast<std::int32_t>(value);
}

const SelectionCase kSelections[] = {
    {"set_1041", true, kRegSz, Text("1041"), 1041},
    {"zero_means_unset", true, kRegSz, Text("0"), 2052},
    {"leading_number_counts", true, kRegSz, Text("1041xyz"), 1041},
    {"negative", true, kRegSz, Text("-5"), -5},
    {"dword_reads_as_bytes", true, kRegDword, {0x11, 0x04, 0, 0}, 2052},
    {"binary_digits_without_terminator", true, kRegBinary, {'1', '0', '2', '8'}, 1028},
    {"value_absent", true, 0, {}, 2052},
    {"key_absent", false, 0, {}, 2052},
    {"too_long_for_the_buffer", true, kRegSz, Text(std::string(300, '7')), 2052},
    // Fills the buffer with digits and no terminator: read within the buffer, wrapping.
    {"fills_the_buffer_without_terminator", true, kRegSz, std::vector<std::uint8_t>(260, '1'),
     WrappedOnes(260)},
};

class LanguageSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(LanguageSelection, PicksTheIdentifier) {
    const SelectionCase& c = GetParam();
    FakeSession session;
    session.userLangId = 2052;
    fakes::FakeRegistry registry;
    if (c.keyExists) registry.AddKey(kLanguageKey);
    if (c.type != 0) registry.SetRaw(kLanguageKey, kLanguageIdValue, c.type, c.data);
    i18n::StringCatalog& catalog = i18n::StringCatalog::ResetInstance(session);
    RecordingShell shell;
    ToolApp(session, registry, shell).SelectLanguage();
    EXPECT_EQ(catalog.LanguageId(), c.expected);
    EXPECT_EQ(registry.openKeys, 0);
}

INSTANTIATE_TEST_SUITE_P(Registry, LanguageSelection, ::testing::ValuesIn(kSelections),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageSelection, NegativeIdentifierNamesTheFileUnsigned) {
    FakeSession session;
    session.executablePath = "C:\\Tools\\Renamed.exe";
    fakes::FakeRegistry registry;
    registry.SetString(kLanguageKey, kLanguageIdValue, "-5");
    i18n::StringCatalog& catalog = i18n::StringCatalog::ResetInstance(session);
    RecordingShell shell;
    ToolApp(session, registry, shell).SelectLanguage();
    EXPECT_EQ(
        i18n::LanguageFilePath(catalog.LanguageFolder(), catalog.BaseName(), catalog.LanguageId()),
        "C:\\Tools\\lang\\Kestrove_4294967291.lng");
}

}  // namespace
}  // namespace kestrove::app

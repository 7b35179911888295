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
using platform::Elevation;
using platform::MutexOutcome;

using fakes::RecordingShell;

// A session, registry, catalogue and shell for one start-up; tests arrange the session first.
struct Startup {
    FakeSession session;
    fakes::FakeRegistry registry;
    // Takes the same fake session the test arranges and whose recorded calls the checks below
    // read.
    i18n::StringCatalog catalog{session};
    RecordingShell shell;

    // Builds a fresh ToolApp on every call, so one Startup can run start-up more than once; a test
    // that needs the app's own fields afterwards builds the app itself, as EndAsExpected does.
    StartupEnding Run() { return ToolApp(session, registry, catalog, shell).Run(); }
    void SelectLanguage() { app::SelectLanguage(session, registry, catalog); }
    // The language file start-up tried to open, or "" when it tried none.
    std::string LanguageFileOpened() const {
        for (const std::string& call : session.calls) {
            // Returns the first OpenForReading call's argument: the prefix "OpenForReading " is 15
            // characters long, so substr(15) leaves just the path.
            if (call.rfind("OpenForReading ", 0) == 0) return call.substr(15);
        }
        return "";
    }
};

struct StartupCase {
    const char* name;
    // A captureless lambda converts to this pointer; it changes the default fake session before
    // start-up runs.
    void (*arrange)(FakeSession&);
    StartupEnding ending;
    bool relaunched;  // ShellExecuteRunas was called
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

// Each case changes the default session in one or two respects and names the ending and whether a
// relaunch was asked for; the defaults alone reach the dialog.
const StartupCase kCases[] = {
    {"elevated_vista", [](FakeSession&) {}, StartupEnding::DialogClosed, false},
    {"unelevated_vista_relaunches", [](FakeSession& s) { s.elevation = Elevation::NotElevated; },
     StartupEnding::RelaunchedElevated, true},
    {"refused_relaunch_still_ends",
     [](FakeSession& s) {
         // A refused relaunch still ends as a relaunch: the unelevated process never goes on to
         // the dialog.
         s.elevation = Elevation::NotElevated;
         s.relaunchSucceeds = false;
     },
     StartupEnding::RelaunchedElevated, true},
    {"unelevated_without_whole_path_ends_without_starting_anything",
     [](FakeSession& s) {
         // Without a whole executable path there is nothing to relaunch, so ShellExecuteRunas is
         // never called, yet start-up still ends as a relaunch.
         s.elevation = Elevation::NotElevated;
         s.executablePath.reset();
     },
     StartupEnding::RelaunchedElevated, false},
    {"pre_vista_unelevated_runs",
     [](FakeSession& s) {
         // Going by the case names, {2, 5} is an NT version before Vista and {1, 6} a platform
         // that is not NT; neither counts as lacking rights, whatever elevation reads.
         s.version = {2, 5};
         s.elevation = Elevation::NotElevated;
     },
     StartupEnding::DialogClosed, false},
    {"non_nt_platform_runs",
     [](FakeSession& s) {
         s.version = {1, 6};
         s.elevation = Elevation::NotElevated;
     },
     StartupEnding::DialogClosed, false},
    {"version_query_failing_runs",
     [](FakeSession& s) {
         // A version that cannot be read is treated like an old one, so there is no relaunch.
         s.versionSucceeds = false;
         s.elevation = Elevation::NotElevated;
     },
     StartupEnding::DialogClosed, false},
    {"elevation_unknown_runs", [](FakeSession& s) { s.elevation = Elevation::Unknown; },
     StartupEnding::DialogClosed, false},
    {"registration_failure", [](FakeSession& s) { s.registeredMessage = 0; },
     StartupEnding::RegistrationFailed, false},
    {"second_instance", [](FakeSession& s) { s.mutexOutcome = MutexOutcome::AlreadyExists; },
     StartupEnding::SecondInstance, false},
    {"failed_mutex_runs_unprotected", [](FakeSession& s) { s.mutexOutcome = MutexOutcome::Failed; },
     StartupEnding::DialogClosed, false},
};

class StartupEndings : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupEndings, EndAsExpected) {
    const StartupCase& c = GetParam();
    Startup startup;
    const FakeSession& session = startup.session;
    const RecordingShell& shell = startup.shell;
    // The arrangement is applied before the app is built and run, so the app sees the changed
    // session from the start.
    c.arrange(startup.session);
    // Built here rather than through Startup::Run so that activationMessage can still be read
    // after Run returns.
    ToolApp app(startup.session, startup.registry, startup.catalog, startup.shell);

    EXPECT_EQ(app.Run(), c.ending);
    EXPECT_EQ(session.Called("ShellExecuteRunas"), c.relaunched);
    // Exactly one dialog when start-up reaches the window, and none for every other ending.
    EXPECT_EQ(shell.dialogs, c.ending == StartupEnding::DialogClosed ? 1 : 0);

    switch (c.ending) {
        case StartupEnding::RelaunchedElevated:
            // A relaunching process reaches neither the language, the instance test nor a window.
            EXPECT_FALSE(session.Called("RegisterMessage"));
            EXPECT_FALSE(session.Called("CreateNamedMutex"));
            EXPECT_FALSE(session.Called("OpenForReading"));
            break;
        case StartupEnding::RegistrationFailed:
            EXPECT_EQ(shell.errors, std::vector<std::string>{"Can not initialize!"});
            EXPECT_FALSE(session.Called("CreateNamedMutex"));
            break;
        case StartupEnding::SecondInstance:
            // The second instance broadcasts the registered message, 49443 being 0xC123 in
            // decimal, the value the DialogClosed case expects, and it shows no error.
            EXPECT_TRUE(session.Called("BroadcastActivation 49443"));
            EXPECT_TRUE(shell.errors.empty());
            break;
        case StartupEnding::DialogClosed:
            // Both the dialog and the app hold the message RegisterMessage returned, and the first
            // instance never broadcasts.
            EXPECT_EQ(shell.dialogMessage, 0xC123u);
            EXPECT_EQ(app.activationMessage, 0xC123u);
            EXPECT_FALSE(session.Called("BroadcastActivation"));
            EXPECT_TRUE(shell.errors.empty());
            break;
    }
}

// Names each generated test after its case, so a failure report shows which machine state failed.
INSTANTIATE_TEST_SUITE_P(Startup, StartupEndings, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, RelaunchPassesTheOwnPathAndNoParameters) {
    Startup startup;
    startup.session.elevation = Elevation::NotElevated;
    startup.session.executablePath = "C:\\Program Files\\Tool\\Kestrove.exe";
    startup.Run();
    // The recorded call must carry the whole path, spaces included, and "(null)" for the
    // parameters.
    EXPECT_TRUE(
        startup.session.Called("ShellExecuteRunas C:\\Program Files\\Tool\\Kestrove.exe (null)"));
}

// Only the order of the steps matters: elevation is settled before anything else, the
// language before the single-instance test, and the activation message exists before the
// mutex can make this process the one that receives it.
TEST(Startup, RunsItsStepsInOrder) {
    Startup startup;
    startup.Run();
    const std::vector<std::string>& calls = startup.session.calls;
    // Gives the position of a call in the recorded sequence; a call that is missing fails the
    // test.
    const auto at = [&](const std::string& call) {
        const auto found = std::find(calls.begin(), calls.end(), call);
        EXPECT_NE(found, calls.end()) << call << " was not called";
        return found - calls.begin();
    };
    const auto elevation = at("QueryElevation");
    // The language step is placed at whichever of its two calls comes first.
    const auto language = std::min(at("UserLanguage"), at("ExecutablePathUtf8"));
    const auto message = at("RegisterMessage tarn_tool_single_instance_msgid");
    const auto mutex = at("CreateNamedMutex tarn_tool_single_instance_msgid");
    // The version is read before elevation is queried, and elevation is settled before the
    // language.
    EXPECT_LT(at("GetVersion"), elevation);
    EXPECT_LT(elevation, language);
    EXPECT_LT(language, message);
    EXPECT_LT(message, mutex);
}

TEST(Startup, SelectsTheUserLanguageAndTheLangFolderBesideTheProgram) {
    Startup startup;
    // The number 2052 becomes part of the file name: with no registry value set, the user's
    // language picks the file.
    startup.session.userLangId = 2052;
    // Installed under a folder outside the ANSI code page, which the ANSI call spells "?":
    // the folder comes from the wide-character call.
    startup.session.executablePath = "C:\\Program Files\\?? ??\\Kestrove.exe";
    // The UTF-8 path is the one used; the ANSI spelling with "?" would name a folder that does not
    // exist.
    startup.session.executablePathUtf8 = "C:\\Program Files\\银行 工具\\Kestrove.exe";
    startup.SelectLanguage();
    EXPECT_EQ(startup.LanguageFileOpened(),
              "C:\\Program Files\\银行 工具\\lang\\Kestrove_2052.lng");
}

TEST(Startup, WithoutAWholeExecutablePathNoLanguageFileIsOpened) {
    Startup startup;
    // Without a path there is no folder to look in, so no file is opened and the catalogue stays
    // unloaded.
    startup.session.executablePath.reset();
    startup.SelectLanguage();
    EXPECT_EQ(startup.LanguageFileOpened(), "");
    EXPECT_FALSE(startup.catalog.Loaded());
}

// Whether a process lacks the rights: only a Vista or later system that says "not elevated".
TEST(Startup, LacksAdministratorRightsOnlyWhenVistaSaysNotElevated) {
    struct Case {
        platform::OsVersion version;
        bool versionRead;
        Elevation elevation;
        bool lacks;
    };
    // Only the two cases with platform 2, major 6 or more, a version that was read and NotElevated
    // lack the rights; Unknown elevation does not.
    const Case cases[] = {
        {{2, 6}, true, Elevation::Elevated, false},
        {{2, 6}, true, Elevation::NotElevated, true},
        {{2, 6}, true, Elevation::Unknown, false},
        {{2, 10}, true, Elevation::NotElevated, true},
        {{2, 5}, true, Elevation::NotElevated, false},
        {{1, 6}, true, Elevation::NotElevated, false},
        {{2, 6}, false, Elevation::NotElevated, false},
    };
    for (const Case& c : cases) {
        FakeSession session;
        session.version = c.version;
        session.versionSucceeds = c.versionRead;
        session.elevation = c.elevation;
        // The streamed fields identify which row failed.
        EXPECT_EQ(LacksAdministratorRights(session), c.lacks)
            << c.version.platformId << "." << c.version.major << " read " << c.versionRead
            << " elevation " << static_cast<int>(c.elevation);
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
    std::int32_t expected;  // the identifier of the language file opened
};

std::vector<std::uint8_t> Text(const std::string& text) {
    return platform::RegistryStringData(text);
}

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

// n ones as a number, accumulated modulo 2^32 like the conversion does.
constexpr std::int32_t WrappedOnes(int n) {
    // The arithmetic is unsigned 32-bit, so WrappedOnes(3) is 111, and WrappedOnes(260) is the
    // 260-digit number reduced modulo 2^32, then cast to signed.
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = value * 10u + 1u;
    return static_cast<std::int32_t>(value);
}

// A value that does not read as a nonzero number falls back to the user language, 2052 in these
// runs. Text counts up to its first non-digit, so "1041xyz" gives 1041. The DWORD's bytes are read
// as text, not as a number.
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

// Each case runs with the user language set to 2052 as the fallback.
class LanguageSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(LanguageSelection, PicksTheIdentifier) {
    const SelectionCase& c = GetParam();
    Startup startup;
    startup.session.userLangId = 2052;
    fakes::FakeRegistry& registry = startup.registry;
    // The key and the value are set separately: type 0 leaves the value unset, and keyExists false
    // also leaves out the key.
    if (c.keyExists) registry.AddKey(kLanguageKey);
    if (c.type != 0) registry.SetRaw(kLanguageKey, kLanguageIdValue, c.type, c.data);
    startup.SelectLanguage();
    // The expected path relies on the fake's default executable lying in C:\Tools.
    EXPECT_EQ(startup.LanguageFileOpened(),
              i18n::LanguageFilePath("C:\\Tools\\lang", "Kestrove", c.expected));
    // Every registry key that was opened must be closed again, whatever the value held.
    EXPECT_EQ(registry.openKeys, 0);
}

INSTANTIATE_TEST_SUITE_P(Registry, LanguageSelection, ::testing::ValuesIn(kSelections),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageSelection, NegativeIdentifierNamesTheFileUnsigned) {
    Startup startup;
    startup.session.executablePath = "C:\\Tools\\Renamed.exe";
    // -5 as an unsigned 32-bit number is 4294967296 - 5 = 4294967291. The file stem stays Kestrove
    // even though the program is named Renamed.exe.
    startup.registry.SetString(kLanguageKey, kLanguageIdValue, "-5");
    startup.SelectLanguage();
    EXPECT_EQ(startup.LanguageFileOpened(), "C:\\Tools\\lang\\Kestrove_4294967291.lng");
}

}  // namespace
}  // namespace kestrove::app

// kestrove-check on the fakes: the arguments it takes and refuses, the report it prints
// (the log pane's text, byte for byte), its exit status for each kind of machine, the repair
// and its refusal without administrator rights, the JSON report, and --token on the fake
// module: each way its binding ends, in both reports, never changing the status.

#include "console/CheckCommand.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/CheckStatus.h"
#include "tests/fakes/FakeSession.h"
#include "tests/fakes/FakeToken.h"
#include "tests/native/RecordingConsole.h"
#include "tests/native/RuntimeFixture.h"
#include "tests/native/TokenFixture.h"
#include "token/posix/GnuTlsCertificateDecoder.h"

namespace kestrove::console {
namespace {

using kestrove::testing::kDaemon;
using kestrove::testing::kSystem;
using kestrove::testing::Machine;
using kestrove::testing::RecordingConsole;
using kestrove::testing::RecordingLog;
using runtime::kCspKey;
using runtime::kSignatureValue;

// The plain report for a machine whose files are all present but whose CSP and daemon both fail.
// Each section is followed by a blank line, and the verdict ends in a single line end.
const std::string kFaultyReport =
    "Check files: successfully!\r\n\r\nCheck CSP: failed!\r\n\r\n"
    "Check Certificates Daemon: failed!\r\n\r\n"
    "Check status successfully! Need repair!\r\n";
// The plain report for a healthy machine, in the same layout. TokenNeedsNoAdministratorRights
// compares against this text directly instead of a pane computed by CheckStatus.
const std::string kHealthyReport =
    "Check files: successfully!\r\n\r\nCheck CSP: successfully!\r\n\r\n"
    "Check Certificates Daemon: successfully!\r\n\r\n"
    "Check status successfully! Need NOT repair!\r\n";

// Replaces the ProgramFilesDir string, from which the runtime folder is formed. The path cases
// below use it to give that folder odd shapes.
void SetProgramFiles(Machine& m, const std::string& folder) {
    m.registry.SetString(runtime::kCurrentVersionKey, runtime::kProgramFilesValue, folder);
}

// Leaves two faults the repair can mend: the stored signature becomes a single zero byte, and the
// only running process is not the daemon. Files stay present, so a repair of both ends with a
// healthy status.
void BreakSignatureAndStopDaemon(Machine& m) {
    m.registry.SetRaw(kCspKey, kSignatureValue, platform::kRegBinary, {0});
    m.processes.running = {"explorer.exe"};
}

class CheckCommand : public ::testing::Test {
  protected:
    // Runs once per test. The table loops call it again after arranging each case, to put back the
    // session path, the module's log pointer and the module file in the libraries' list.
    void SetUp() override {
        session.executablePath = "C:\\nowhere\\kestrove-check.exe";
        // Points the fake module at the same vector the fake libraries write into, so loader calls
        // and module calls land in one ordered log. The token test relies on that order to see
        // C_Finalize before the final Unload.
        module.log = &log;
        // The module file exists by default, so --token can load it unless a case clears this
        // list.
        libraries.present = {kestrove::testing::kModulePath};
    }
    // Builds a fresh catalog from the current session on every run, so a session that a case has
    // replaced or changed is the one the command sees. The token access holds the fixture's
    // libraries and decoder and a default UtcTime.
    int Run(std::vector<std::string> arguments) {
        i18n::StringCatalog catalog(session);
        const TokenAccess access{libraries, decoder, token::UtcTime{}};
        return RunCheckCommand(arguments, session, machine.View(), access, catalog, console);
    }
    // What the main dialog's log pane shows after a check of the same machine.
    std::string PaneReport() {
        // This local log hides the fixture's call log of the same name, so computing the pane adds
        // nothing to the module's record.
        RecordingLog log;
        // Checks the same machine view the command gets, using the English catalog and no console.
        // The command's plain output must equal this text byte for byte.
        runtime::CheckStatus(machine.View(), kestrove::testing::English(), log);
        return log.text;
    }

    fakes::FakeSession session;
    // Starts healthy. The table loops reassign it before arranging each case, because fixture
    // members persist across iterations.
    Machine machine = Machine::Healthy();
    // Collects standard output and errors separately. Tests reset it with console = {} before each
    // run they inspect.
    RecordingConsole console;
    // The module, bound only with --token: every call into the loader and the module.
    std::vector<std::string> log;
    fakes::FakeToken module;
    // Holds the list of loadable module files and the count of modules still loaded, which the
    // token test reads back.
    fakes::FakeLibraries libraries{log};
    token::GnuTlsCertificateDecoder decoder;
};

// Each list ends in the argument that must be refused. It may stand alone, be a wrong-cased or
// equals-suffixed form of a real flag, or be a bad flag after a good one such as --json or --help.
TEST_F(CheckCommand, WrongArgumentsGetOneLineAnd64) {
    const std::vector<std::vector<std::string>> kWrong = {
        {"--bogus"},
        {"json"},
        {""},
        {"--JSON"},
        {"--json", "--repiar"},
        {"--help", "-x"},
        {"--json="},
        {"--token", "--tokens"},
    };
    // Every list must give status 64, exactly one error line without a line feed that quotes the
    // last argument in double quotes, and no report at all.
    for (const auto& arguments : kWrong) {
        SCOPED_TRACE(arguments.back());
        // The fixture outlives the loop, so the console is emptied here to count only this run's
        // errors.
        console = {};
        EXPECT_EQ(Run(arguments), kExitUsage);
        ASSERT_EQ(console.errors.size(), 1u);
        EXPECT_EQ(console.errors[0].find('\n'), std::string::npos);
        EXPECT_NE(console.errors[0].find("\"" + arguments.back() + "\""), std::string::npos)
            << console.errors[0];
        EXPECT_EQ(console.out, "") << "nothing is checked";
    }
}

TEST_F(CheckCommand, AnEchoedArgumentCannotSteerTheTerminal) {
    // An ESC-led terminal title sequence ending in BEL, followed by 100 x's: 110 bytes in all.
    EXPECT_EQ(Run({"\x1b]0;owned\x07" + std::string(100, 'x')}), kExitUsage);
    ASSERT_EQ(console.errors.size(), 1u);
    const std::string& line = console.errors[0];
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_EQ(line.find('\x07'), std::string::npos);
    // ESC and BEL each come out as '?', so the quoted echo begins ?]0;owned? and the x's follow
    // it.
    EXPECT_NE(line.find("\"?]0;owned?xxx"), std::string::npos) << line;
    // The whole error line stays below 120 bytes even though the argument alone is 110, so the
    // echo of a long argument is bounded.
    EXPECT_LT(line.size(), 120u);
}

TEST_F(CheckCommand, HelpAndVersionCheckNothing) {
    // All three spellings of help exit 0 and print the usage line first. The text includes the
    // --token option and the meaning of status 64.
    for (const char* help : {"--help", "-h", "/?"}) {
        console = {};
        EXPECT_EQ(Run({help}), kExitHealthy);
        EXPECT_TRUE(
            console.out.starts_with("usage: kestrove-check [--json] [--repair] [--token]\r\n"));
        EXPECT_NE(console.out.find("  --token "), std::string::npos);
        EXPECT_NE(console.out.find("64 a wrong argument.\r\n"), std::string::npos);
    }
    console = {};
    // An unopenable CurrentVersion key would make any check fail. A clean version line with status
    // 0 therefore shows that --version runs no check.
    machine.registry.unopenable.insert(runtime::kCurrentVersionKey);
    EXPECT_EQ(Run({"--version"}), kExitHealthy);
    EXPECT_EQ(console.out, "kestrove-check 1.0\r\n");
}

// One machine state for the table tests: a name for the trace, a change applied to a healthy
// machine, and the exit status the command must return for it.
struct StatusCase {
    const char* name;
    void (*arrange)(Machine&);
    int status;
};

TEST_F(CheckCommand, PrintsThePanesReportAndExitsWithWhatItFound) {
    // Every fault the check finds gives kExitNeedsRepair, and a failed process snapshot does too.
    // In these cases only an unopenable CurrentVersion key gives kExitCheckFailed.
    const StatusCase kCases[] = {
        {"healthy", [](Machine&) {}, kExitHealthy},
        {"one file missing", [](Machine& m) { m.files.paths.erase(kSystem + "\\tarnp11v211.dll"); },
         kExitNeedsRepair},
        {"csp faulty", [](Machine& m) { m.registry.Remove(kCspKey, kSignatureValue); },
         kExitNeedsRepair},
        {"daemon not running", [](Machine& m) { m.processes.running.clear(); }, kExitNeedsRepair},
        {"no process list", [](Machine& m) { m.processes.snapshotFails = true; }, kExitNeedsRepair},
        {"check cannot start",
         [](Machine& m) { m.registry.unopenable.insert(runtime::kCurrentVersionKey); },
         kExitCheckFailed},
    };
    for (const StatusCase& c : kCases) {
        SCOPED_TRACE(c.name);
        machine = Machine::Healthy();
        c.arrange(machine);
        // The pane is taken before the run. The check only reads, so the pane and the command see
        // the same machine.
        const std::string pane = PaneReport();
        // Restores the fields SetUp sets, exactly as at the start of a test.
        SetUp();
        console = {};
        EXPECT_EQ(Run({}), c.status);
        // A plain run prints exactly the pane's text and nothing besides.
        EXPECT_EQ(console.out, pane);
        EXPECT_TRUE(console.errors.empty());
        // Without --repair, a check writes no registry value and starts no process. Without
        // --token, it loads no module.
        EXPECT_TRUE(machine.registry.writes.empty());
        EXPECT_TRUE(machine.processes.started.empty());
        EXPECT_TRUE(log.empty()) << "the module is bound only with --token";
    }
    // After the loop, the console holds the last case's output, which is the failed check. That
    // text has no line end of its own.
    EXPECT_EQ(console.out, "Check status failed!");
}

// One repair scenario: a change to a healthy machine and session, the expected exit status, the
// text printed after the check's report, and whether the run must be refused for lack of
// administrator rights.
struct RepairCase {
    const char* name;
    void (*arrange)(Machine&, fakes::FakeSession&);
    int status;
    std::string repairReport;  // after the check's report and a blank line; "" for none
    bool refused;
};

// Across these cases, a refusal happens only for a NotElevated session on a version with
// elevation, and only when the CSP or daemon needs mending. Missing files are only named, so they
// need no rights.
TEST_F(CheckCommand, RepairsOnlyWithTheRightsAndNeverRelaunches) {
    const RepairCase kCases[] = {
        {"elevated", [](Machine& m, fakes::FakeSession&) { BreakSignatureAndStopDaemon(m); },
         kExitHealthy, "Repair CSP, successfully!\r\nRepair Certificates Daemon,successfully!\r\n",
         false},
        {"not elevated",
         [](Machine& m, fakes::FakeSession& s) {
             BreakSignatureAndStopDaemon(m);
             s.elevation = platform::Elevation::NotElevated;
         },
         kExitNotAdministrator, "", true},
        {"before Vista there is no elevation to ask for",
         [](Machine& m, fakes::FakeSession& s) {
             BreakSignatureAndStopDaemon(m);
             s.elevation = platform::Elevation::NotElevated;
             // The case's name places version {2, 5} before Vista. There, NotElevated does not
             // stop the repair, which runs and succeeds.
             s.version = {2, 5};
         },
         kExitHealthy, "Repair CSP, successfully!\r\nRepair Certificates Daemon,successfully!\r\n",
         false},
        {"elevation unknown: the writes report for themselves",
         [](Machine& m, fakes::FakeSession& s) {
             BreakSignatureAndStopDaemon(m);
             // With elevation unknown, the command attempts the repair and lets each write report
             // its own result.
             s.elevation = platform::Elevation::Unknown;
         },
         kExitHealthy, "Repair CSP, successfully!\r\nRepair Certificates Daemon,successfully!\r\n",
         false},
        {"healthy needs no rights",
         [](Machine&, fakes::FakeSession& s) { s.elevation = platform::Elevation::NotElevated; },
         kExitHealthy, "", false},
        {"files cannot be repaired",
         [](Machine& m, fakes::FakeSession&) { m.files.paths.erase(kSystem + "\\msvcp60.dll"); },
         kExitNeedsRepair,
         "File msvcp60.dll is not exist!\r\n"
         "File(s) are not exist! Please reinstall USBKey runtime!\r\n",
         false},
        {"naming missing files needs no rights",
         [](Machine& m, fakes::FakeSession& s) {
             // A missing file with no rights is still reported rather than refused. The run exits
             // kExitNeedsRepair, since files cannot be repaired.
             m.files.paths.erase(kSystem + "\\msvcp60.dll");
             s.elevation = platform::Elevation::NotElevated;
         },
         kExitNeedsRepair,
         "File msvcp60.dll is not exist!\r\n"
         "File(s) are not exist! Please reinstall USBKey runtime!\r\n",
         false},
        {"a write fails",
         [](Machine& m, fakes::FakeSession&) {
             BreakSignatureAndStopDaemon(m);
             // With the CSP key read-only, that write fails and is reported as failed. The
             // daemon's repair still succeeds, and the status stays kExitNeedsRepair.
             m.registry.readOnly.insert(kCspKey);
         },
         kExitNeedsRepair, "Repair CSP, failed!\r\nRepair Certificates Daemon,successfully!\r\n",
         false},
        {"check cannot start",
         [](Machine& m, fakes::FakeSession&) {
             // A check that cannot start leaves nothing to repair: only the failed report is
             // printed, with status kExitCheckFailed.
             m.registry.unopenable.insert(runtime::kCurrentVersionKey);
         },
         kExitCheckFailed, "", false},
    };
    for (const RepairCase& c : kCases) {
        SCOPED_TRACE(c.name);
        machine = Machine::Healthy();
        // The session is replaced for each case, so the SetUp call below must set its executable
        // path again.
        session = fakes::FakeSession{};
        c.arrange(machine, session);
        // The pane is taken before the run because the repair changes the machine. Taken
        // afterwards, it would report the machine as healthy.
        const std::string pane = PaneReport();
        SetUp();
        console = {};
        EXPECT_EQ(Run({"--repair"}), c.status);
        // The pane's text ends in a line end, so one more line end makes the blank line before the
        // repair's lines.
        EXPECT_EQ(console.out, c.repairReport.empty() ? pane : pane + "\r\n" + c.repairReport);
        // No case relaunches itself elevated through a runas shell call, whether the repair was
        // refused or not.
        EXPECT_FALSE(session.Called("ShellExecuteRunas"));
        if (c.refused) {
            ASSERT_EQ(console.errors.size(), 1u);
            EXPECT_NE(console.errors[0].find("needs administrator rights"), std::string::npos);
            // A refusal comes before any registry write or process start.
            EXPECT_TRUE(machine.registry.writes.empty());
            EXPECT_TRUE(machine.processes.started.empty());
        } else {
            EXPECT_TRUE(console.errors.empty());
        }
    }
}

TEST_F(CheckCommand, RepairStartsTheDaemonThatWasNotRunning) {
    BreakSignatureAndStopDaemon(machine);
    EXPECT_EQ(Run({"--repair"}), kExitHealthy);
    // The path started is exactly kDaemon, and it is started once.
    EXPECT_EQ(machine.processes.started, std::vector<std::string>{kDaemon});
}

// The documented format, whole, for a machine with something wrong in every section.
TEST_F(CheckCommand, JsonReportWhole) {
    // Removing one system file, on top of the CSP and daemon faults, makes every section report a
    // problem. There is no --repair, so repair is null.
    machine.files.paths.erase(kSystem + "\\tarnp11v211.sig");
    BreakSignatureAndStopDaemon(machine);
    EXPECT_EQ(Run({"--json"}), kExitNeedsRepair);
    // The two folders as they appear inside JSON strings, with each backslash doubled.
    const std::string s = "C:\\\\WINDOWS\\\\system32", r = "C:\\\\Program Files\\\\tarn_corvane";
    // Builds one files entry, indented four spaces. Its path is the folder, an escaped backslash
    // and the name.
    auto file = [](const std::string& name, const char* folder, const std::string& in, bool found) {
        return "    {\"name\": \"" + name + "\", \"folder\": \"" + folder + "\", \"path\": \"" +
               in + "\\\\" + name + "\", \"found\": " + (found ? "true" : "false") + "}";
    };
    // The eight system files come first and the five runtime files after them, in a fixed order.
    // Entries are separated by a comma and CRLF, and the last entry has neither.
    const std::string expected =
        "{\r\n"
        "  \"format\": 1,\r\n"
        "  \"verdict\": \"needs-repair\",\r\n"
        "  \"systemFolder\": \"" +
        s +
        "\",\r\n"
        "  \"runtimeFolder\": \"" +
        r +
        "\",\r\n"
        "  \"files\": [\r\n" +
        file("tarncsp_1028.lng", "system", s, true) + ",\r\n" +
        file("tarncsp_1033.lng", "system", s, true) + ",\r\n" +
        file("tarncsp_2052.lng", "system", s, true) + ",\r\n" +
        file("tarnp11v211.sig", "system", s, false) + ",\r\n" +
        file("tarnp11v211.dll", "system", s, true) + ",\r\n" +
        file("tarnp11v211_s.sig", "system", s, true) + ",\r\n" +
        file("tarnp11v211_s.dll", "system", s, true) + ",\r\n" +
        file("msvcp60.dll", "system", s, true) + ",\r\n" +
        file("tarncertd_1028.lng", "runtime", r, true) + ",\r\n" +
        file("tarncertd_1033.lng", "runtime", r, true) + ",\r\n" +
        file("tarncertd_2052.lng", "runtime", r, true) + ",\r\n" +
        file("tarnp11v211_s.reg", "runtime", r, true) + ",\r\n" +
        file("certd_tarn.exe", "runtime", r, true) +
        "\r\n"
        "  ],\r\n"
        "  \"csp\": {\"ok\": false, \"reasons\": [\"signature-differs\"]},\r\n"
        "  \"daemon\": {\"ok\": false, \"path\": \"" +
        r +
        "\\\\certd_tarn.exe\", "
        "\"running\": false, \"reasons\": [\"not-running\"]},\r\n"
        "  \"repair\": null\r\n"
        "}\r\n";
    EXPECT_EQ(console.out, expected);
}

// The system folder comes from the file fake, not from the unopenable key, so it is still printed.
// Everything the check would have found is null.
TEST_F(CheckCommand, JsonWhenTheCheckCannotStartKnowsNothingOfTheSections) {
    machine.registry.unopenable.insert(runtime::kCurrentVersionKey);
    EXPECT_EQ(Run({"--json"}), kExitCheckFailed);
    EXPECT_EQ(console.out,
              "{\r\n"
              "  \"format\": 1,\r\n"
              "  \"verdict\": \"check-failed\",\r\n"
              "  \"systemFolder\": \"C:\\\\WINDOWS\\\\system32\",\r\n"
              "  \"runtimeFolder\": null,\r\n"
              "  \"files\": null,\r\n"
              "  \"csp\": null,\r\n"
              "  \"daemon\": null,\r\n"
              "  \"repair\": null\r\n"
              "}\r\n");
}

// A path is printed only when it names one place wherever a script runs: one that does not fit
// is null, and so is one the check could only read against the current drive or folder.
TEST_F(CheckCommand, JsonPrintsOnlyWholeAbsolutePaths) {
    using Path = std::optional<std::string>;
    struct PathCase {
        const char* name;
        void (*arrange)(Machine&);
        // The folders, and the paths printed for msvcp60.dll (a system file), certd_tarn.exe
        // (a runtime file) and the daemon; nothing for null.
        Path systemFolder, runtimeFolder, systemFile, runtimeFile, daemon;
    };
    // This folder is 243 characters. Adding \tarn_corvane (13) gives a 256-character runtime
    // folder, which fits in 260. Adding \certd_tarn.exe (15) makes 271, so that file and the
    // daemon print null.
    static const std::string kLong = "C:\\" + std::string(240, 'p');
    // A share path names the same place from any machine, so the runtime folder, its files and the
    // daemon are printed in full.
    static const std::string kShare = "\\\\srv\\apps\\tarn_corvane";
    const Path kMsvcp = kSystem + "\\msvcp60.dll";
    const std::nullopt_t none = std::nullopt;
    // In the healthy case, kDaemon is expected both for the certd_tarn.exe entry and for the
    // daemon path, since the daemon is that runtime file.
    const PathCase kCases[] = {
        {"healthy", [](Machine&) {}, kSystem, kestrove::testing::kRuntime, kMsvcp, kDaemon,
         kDaemon},
        {"ProgramFilesDir absent",
         [](Machine& m) {
             // With ProgramFilesDir absent, the runtime folder has no drive and is not whole, so
             // the runtime folder, the runtime file and the daemon are null. The system entries
             // are unaffected.
             m.registry.Remove(runtime::kCurrentVersionKey, runtime::kProgramFilesValue);
         },
         kSystem, none, kMsvcp, none, none},
        {"ProgramFilesDir not a string",
         [](Machine& m) {
             m.registry.SetRaw(runtime::kCurrentVersionKey, runtime::kProgramFilesValue,
                               platform::kRegDword, {7, 0, 0, 0});
         },
         kSystem, none, kMsvcp, none, none},
        {"ProgramFilesDir of 5,000 characters",
         [](Machine& m) { SetProgramFiles(m, "C:\\" + std::string(4997, 'p')); }, kSystem, none,
         kMsvcp, none, none},
        // 130 characters of code page 936 take all 260 bytes: the terminator does not fit.
        {"ProgramFilesDir of 130 double-byte characters",
         [](Machine& m) {
             std::string folder;
             // 130 pairs give 260 bytes, the size of the read buffer.
             for (int i = 0; i < 130; ++i) folder += "\xD6\xD0";
             SetProgramFiles(m, folder);
         },
         kSystem, none, kMsvcp, none, none},
        {"ProgramFilesDir without a drive", [](Machine& m) { SetProgramFiles(m, "Program Files"); },
         kSystem, none, kMsvcp, none, none},
        {"ProgramFilesDir in drive C's current folder",
         [](Machine& m) { SetProgramFiles(m, "C:Program Files"); }, kSystem, none, kMsvcp, none,
         none},
        {"a runtime folder that fits, with files that do not",
         [](Machine& m) { SetProgramFiles(m, kLong); }, kSystem, kLong + "\\tarn_corvane", kMsvcp,
         none, none},
        {"a network share", [](Machine& m) { SetProgramFiles(m, "\\\\srv\\apps"); }, kSystem,
         kShare, kMsvcp, kShare + "\\certd_tarn.exe", kShare + "\\certd_tarn.exe"},
        {"no system folder", [](Machine& m) { m.files.systemDirectory.reset(); }, none,
         kestrove::testing::kRuntime, none, kDaemon, kDaemon},
        {"a system folder without a drive",
         [](Machine& m) { m.files.systemDirectory = "\\WINDOWS\\system32"; }, none,
         kestrove::testing::kRuntime, none, kDaemon, kDaemon},
    };
    // The JSON value for `path`: our fixtures hold no byte the escaping changes but '\'.
    auto json = [](const Path& path) {
        if (!path) return std::string("null");
        std::string text = "\"";
        for (const char c : *path) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return text + "\"";
    };
    for (const PathCase& c : kCases) {
        SCOPED_TRACE(c.name);
        machine = Machine::Healthy();
        c.arrange(machine);
        const std::string pane = PaneReport();
        console = {};
        // The plain run's status is the reference: adding --json must not change it. The plain
        // text must still match the pane, however odd the folders are.
        const int status = Run({});
        EXPECT_EQ(console.out, pane) << "the report is the pane's";
        console = {};
        EXPECT_EQ(Run({"--json"}), status);
        const std::string& out = console.out;
        // Searches the whole output for a fragment and prints the output on a miss, so each has()
        // call is an independent check.
        auto has = [&](const std::string& text) {
            EXPECT_NE(out.find(text), std::string::npos) << text << "\nin:\n" << out;
        };
        has("\"systemFolder\": " + json(c.systemFolder) + ",\r\n");
        has("\"runtimeFolder\": " + json(c.runtimeFolder) + ",\r\n");
        // Ending the fragment on the comma and space after the path makes the match cover the
        // whole value, not just its start.
        has("{\"name\": \"msvcp60.dll\", \"folder\": \"system\", \"path\": " + json(c.systemFile) +
            ", ");
        has("{\"name\": \"certd_tarn.exe\", \"folder\": \"runtime\", \"path\": " +
            json(c.runtimeFile) + ", ");
        has("\"path\": " + json(c.daemon) + ", \"running\": ");
        // Every file of a folder printed null is null too.
        for (const auto& [folder, known] : {std::pair{"system", c.systemFolder.has_value()},
                                            std::pair{"runtime", c.runtimeFolder.has_value()}}) {
            // A folder that was printed may still have null files, as in the long-folder case, so
            // only folders printed null are swept here.
            if (known) continue;
            const std::string entry = std::string("\"folder\": \"") + folder + "\", \"path\": ";
            // Visits every occurrence of the entry text. Searching again from at + 1 moves past
            // the occurrence just checked.
            for (std::size_t at = out.find(entry); at != std::string::npos;
                 at = out.find(entry, at + 1)) {
                // The four bytes after the path key must be the literal null.
                EXPECT_EQ(out.compare(at + entry.size(), 4, "null"), 0) << out.substr(at, 80);
            }
        }
    }
}

TEST_F(CheckCommand, JsonReasons) {
    struct ReasonCase {
        const char* name;
        void (*arrange)(Machine&);
        // Expected substrings of the csp line and the daemon line. Several cases give only the
        // reasons part, because the rest of that line is not under test.
        std::string csp, daemon;
    };
    const ReasonCase kCases[] = {
        {"healthy", [](Machine&) {}, R"({"ok": true, "reasons": []})",
         R"("running": true, "reasons": [])"},
        {"csp key absent",
         [](Machine& m) {
             // A new registry holding only ProgramFilesDir and the Run value. The CSP key does not
             // exist at all, which reports key-absent rather than key-unreadable.
             fakes::FakeRegistry r;
             r.SetString(runtime::kCurrentVersionKey, runtime::kProgramFilesValue,
                         "C:\\Program Files");
             r.SetString(runtime::kRunKey, runtime::kDaemonValue, kDaemon);
             m.registry = r;
         },
         R"({"ok": false, "reasons": ["key-absent"]})", R"("running": true, "reasons": [])"},
        {"csp key unreadable", [](Machine& m) { m.registry.unopenable.insert(kCspKey); },
         R"({"ok": false, "reasons": ["key-unreadable"]})", R"("reasons": [])"},
        {"image path and signature",
         [](Machine& m) {
             // With both values removed, both reasons appear, and the image path's reason comes
             // first.
             m.registry.Remove(kCspKey, runtime::kImagePathValue);
             m.registry.Remove(kCspKey, kSignatureValue);
         },
         R"({"ok": false, "reasons": ["image-path-unreadable", "signature-unreadable"]})",
         R"("reasons": [])"},
        {"image path names another module",
         [](Machine& m) { m.registry.SetString(kCspKey, runtime::kImagePathValue, "x.dll"); },
         R"({"ok": false, "reasons": ["image-path-other-module"]})", R"("reasons": [])"},
        {"image path empty",
         [](Machine& m) { m.registry.SetString(kCspKey, runtime::kImagePathValue, ""); },
         R"({"ok": false, "reasons": ["image-path-empty"]})", R"("reasons": [])"},
        {"run key", [](Machine& m) { m.registry.unopenable.insert(runtime::kRunKey); },
         R"("reasons": [])", R"("running": true, "reasons": ["run-key-unreadable"]})"},
        {"run value absent and not running",
         [](Machine& m) {
             // The run value's reason comes before not-running, and running is false.
             m.registry.Remove(runtime::kRunKey, runtime::kDaemonValue);
             m.processes.running.clear();
         },
         R"("reasons": [])",
         R"("running": false, "reasons": ["run-value-unreadable", "not-running"]})"},
        {"run value with arguments",
         [](Machine& m) {
             // Any text after the path, here an argument, makes the value differ even though the
             // daemon runs.
             m.registry.SetString(runtime::kRunKey, runtime::kDaemonValue, kDaemon + " /s");
         },
         R"("reasons": [])", R"("running": true, "reasons": ["run-value-differs"]})"},
        {"no process list", [](Machine& m) { m.processes.snapshotFails = true; },
         R"("reasons": [])", R"("running": null, "reasons": ["process-list-failed"]})"},
    };
    for (const ReasonCase& c : kCases) {
        SCOPED_TRACE(c.name);
        machine = Machine::Healthy();
        c.arrange(machine);
        console = {};
        // The status is not checked here; only the two sections' reasons are.
        Run({"--json"});
        const std::size_t csp = console.out.find("\"csp\": ");
        const std::size_t daemon = console.out.find("\"daemon\": ");
        ASSERT_NE(csp, std::string::npos);
        ASSERT_NE(daemon, std::string::npos);
        // Cutting each member at its own CR keeps a daemon expectation such as an empty reasons
        // list from matching inside the csp line, and the reverse.
        const std::string cspLine = console.out.substr(csp, console.out.find('\r', csp) - csp);
        const std::string daemonLine =
            console.out.substr(daemon, console.out.find('\r', daemon) - daemon);
        EXPECT_NE(cspLine.find(c.csp), std::string::npos) << cspLine;
        EXPECT_NE(daemonLine.find(c.daemon), std::string::npos) << daemonLine;
    }
}

TEST_F(CheckCommand, JsonAfterARepairStillSaysWhatTheCheckFound) {
    BreakSignatureAndStopDaemon(machine);
    // The repair mends both faults, so the status is healthy. The JSON verdict and csp member
    // still show what the check found before repairing.
    EXPECT_EQ(Run({"--json", "--repair"}), kExitHealthy);
    EXPECT_TRUE(console.out.starts_with("{\r\n")) << "no report text around the object";
    EXPECT_NE(console.out.find("\"verdict\": \"needs-repair\""), std::string::npos);
    EXPECT_NE(console.out.find("\"csp\": {\"ok\": false"), std::string::npos);
    EXPECT_NE(console.out.find("\"repair\": {\"csp\": \"repaired\", \"daemon\": \"repaired\", "
                               "\"daemonStart\": \"started\"}"),
              std::string::npos)
        << console.out;

    // A daemon the system would not start: its registration is repaired all the same.
    console = {};
    machine = Machine::Healthy();
    BreakSignatureAndStopDaemon(machine);
    // The daemon's registration is rewritten, but starting the daemon fails. daemonStart says
    // failed, and the status is still kExitHealthy.
    machine.processes.startFails = true;
    EXPECT_EQ(Run({"--json", "--repair"}), kExitHealthy);
    EXPECT_NE(console.out.find("\"daemon\": \"repaired\", \"daemonStart\": \"failed\"}"),
              std::string::npos)
        << console.out;

    console = {};
    machine = Machine::Healthy();
    BreakSignatureAndStopDaemon(machine);
    session.elevation = platform::Elevation::NotElevated;
    // The flags are given in the other order. The refusal leaves repair null and writes the one
    // error line.
    EXPECT_EQ(Run({"--repair", "--json"}), kExitNotAdministrator);
    EXPECT_NE(console.out.find("\"repair\": null"), std::string::npos);
    EXPECT_EQ(console.errors.size(), 1u);
}

TEST_F(CheckCommand, JsonStringsAreEscapedAndConverted) {
    // A hostile or merely unusual ProgramFilesDir: a quote, a backslash, a control byte and a
    // byte of the ANSI code page.
    machine.registry.SetString(runtime::kCurrentVersionKey, runtime::kProgramFilesValue,
                               "C:\\Pro\"g\x01\tr\xE9");
    Run({"--json"});
    EXPECT_NE(console.out.find(
                  "\"runtimeFolder\": \"C:\\\\Pro\\\"g\\u0001\\tr\xC3\xA9\\\\tarn_corvane\""),
              std::string::npos)
        << console.out;
}

// --token for each way binding the module or listing its tokens can end, on a healthy runtime,
// one that needs repair and one the check could not start: the JSON names the outcome, the
// report gives the message the window would show after the runtime's report and a blank line,
// the status stays the runtime's, and nothing of the module is left loaded.
TEST_F(CheckCommand, TokenOutcomesLeaveTheStatusToTheRuntime) {
    // One way binding can end: the change to the module and loader, the JSON module and slots
    // values, the plain-text message, and the bound flag.
    struct TokenCase {
        const char* name;
        void (*arrange)(fakes::FakeToken&, fakes::FakeLibraries&);
        const char* module;
        const char* slots;
        const char* message;
        bool bound;  // the module became ready, so it must be finalised
    };
    // The first three cases end before any slot is listed, so slots is null and bound is false. A
    // reported count of 1u << 20, that is 1,048,576 slots, ends in too-many with the allocation
    // message.
    const TokenCase kTokenCases[] = {
        {"no module file", [](fakes::FakeToken&, fakes::FakeLibraries& l) { l.present.clear(); },
         "missing", "null", "Failed to load PKCS#11 library, please check your installation!",
         false},
        {"no extension list",
         [](fakes::FakeToken& t, fakes::FakeLibraries&) { t.exportsAuxList = false; },
         "no-function-list", "null", "Failed to get function list!", false},
        {"C_Initialize refused",
         [](fakes::FakeToken& t, fakes::FakeLibraries&) { t.initializeResult = CKR_DEVICE_ERROR; },
         "initialize-failed", "null", "Failed to Initialize PKCS#11 library!", false},
        {"no token", [](fakes::FakeToken& t, fakes::FakeLibraries&) { t.slots.clear(); }, "ok",
         "\"no-token\"", "Can't Connect to Token. Make Sure You have inserted Token.", true},
        {"a count no list can be made for",
         [](fakes::FakeToken& t, fakes::FakeLibraries&) { t.reportedCount = 1u << 20; }, "ok",
         "\"too-many\"", "Can't allocate enough memory!", true},
        // Taken out between the list and the reading: the token it lists cannot be read.
        {"a token listed but not readable",
         [](fakes::FakeToken& t, fakes::FakeLibraries&) {
             // Slot 7 is the one slot set before each run, so the token listed there fails when it
             // is read.
             t.tokenInfoResults[7] = CKR_TOKEN_NOT_PRESENT;
         },
         "ok", "\"listed\"", "Can't Connect to Token. Make Sure You have inserted Token.", true},
    };
    const StatusCase kMachines[] = {
        {"healthy", [](Machine&) {}, kExitHealthy},
        {"needs repair", [](Machine& m) { m.processes.running.clear(); }, kExitNeedsRepair},
        {"check cannot start",
         [](Machine& m) { m.registry.unopenable.insert(runtime::kCurrentVersionKey); },
         kExitCheckFailed},
    };
    // Every token outcome runs on each of three machines, with and without --json: 3 × 6 × 2 = 36
    // runs, each expecting that machine's own status.
    for (const StatusCase& m : kMachines) {
        for (const TokenCase& c : kTokenCases) {
            SCOPED_TRACE(std::string(m.name) + ", " + c.name);
            machine = Machine::Healthy();
            m.arrange(machine);
            const std::string pane = PaneReport();
            for (const bool json : {true, false}) {
                // Fixture fields outlive the loop, so the module and loader are set back to a
                // working state before each case's change. That state is one slot, 7, with no
                // token-info overrides and the module file present.
                module.exportsAuxList = true;
                module.initializeResult = CKR_OK;
                module.slots = {7};
                module.reportedCount.reset();
                module.tokenInfoResults.clear();
                libraries.present = {kestrove::testing::kModulePath};
                c.arrange(module, libraries);
                // Cleared so the finalise and unload checks see only this run's calls.
                log.clear();
                console = {};
                EXPECT_EQ(Run(json ? std::vector<std::string>{"--token", "--json"}
                                   : std::vector<std::string>{"--token"}),
                          m.status);
                // No token outcome is an error: its message goes into the report, not onto the
                // error stream.
                EXPECT_TRUE(console.errors.empty());
                if (json) {
                    const std::string member = std::string("\"token\": {\r\n    \"module\": \"") +
                                               c.module + "\",\r\n    \"slots\": " + c.slots +
                                               ",\r\n    \"tokens\": []\r\n  }\r\n}\r\n";
                    // The token member is the last in the object, after repair, and tokens is
                    // empty in every case.
                    EXPECT_TRUE(console.out.ends_with(member)) << console.out;
                } else {
                    // "Check status failed!" ends without a line end of its own.
                    const char* gap = m.status == kExitCheckFailed ? "\r\n\r\n" : "\r\n";
                    EXPECT_EQ(console.out, pane + gap + c.message + "\r\n");
                }
                // Back at 0 whether loading failed, binding failed or the listing ended.
                EXPECT_EQ(libraries.loaded, 0) << "the module is unloaded before the end";
                const auto finalized = std::find(log.begin(), log.end(), "C_Finalize null");
                // C_Finalize appears exactly when the module was bound. The three failures before
                // binding never call it.
                EXPECT_EQ(finalized != log.end(), c.bound);
                if (c.bound) {
                    EXPECT_EQ(log.back(), "Unload") << "finalised, then unloaded";
                }
            }
        }
    }
}

// Reading the token asks for no rights: a process that is not elevated reads it and gets the
// runtime's status; with --repair a needed repair is still refused, and the token still read.
TEST_F(CheckCommand, TokenNeedsNoAdministratorRights) {
    // Not elevated and with no slots, the healthy runtime still exits 0, and the token message
    // follows the report after a blank line.
    session.elevation = platform::Elevation::NotElevated;
    module.slots.clear();
    EXPECT_EQ(Run({"--token"}), kExitHealthy);
    EXPECT_EQ(
        console.out,
        kHealthyReport + "\r\nCan't Connect to Token. Make Sure You have inserted Token.\r\n");
    EXPECT_TRUE(console.errors.empty());

    BreakSignatureAndStopDaemon(machine);
    console = {};
    // The needed repair is refused with kExitNotAdministrator. Even so, the module binds, and the
    // token member follows repair null.
    EXPECT_EQ(Run({"--repair", "--token", "--json"}), kExitNotAdministrator);
    ASSERT_EQ(console.errors.size(), 1u);
    EXPECT_NE(console.errors[0].find("needs administrator rights"), std::string::npos);
    EXPECT_NE(console.out.find("\"repair\": null,\r\n  \"token\": {\r\n    \"module\": \"ok\""),
              std::string::npos)
        << console.out;
    // Nothing is written, and there is no elevated relaunch.
    EXPECT_TRUE(machine.registry.writes.empty());
    EXPECT_FALSE(session.Called("ShellExecuteRunas"));
}

// After a repair the token's section follows the repair's report, after a blank line.
TEST_F(CheckCommand, TokenSectionFollowsTheRepair) {
    BreakSignatureAndStopDaemon(machine);
    // Taken before the run, so it shows the faults that the repair then mends.
    const std::string pane = PaneReport();
    module.slots.clear();
    // Output order: the report, a blank line, the repair lines, another blank line, then the token
    // message.
    EXPECT_EQ(Run({"--token", "--repair"}), kExitHealthy);
    EXPECT_EQ(console.out,
              pane +
                  "\r\nRepair CSP, successfully!\r\nRepair Certificates "
                  "Daemon,successfully!\r\n"
                  "\r\nCan't Connect to Token. Make Sure You have inserted Token.\r\n");
}

}  // namespace
}  // namespace kestrove::console

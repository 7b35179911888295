// The repair after a status check, on one table of machine states: the exact log, progress,
// the registry writes (key, value, type, bytes), what was started and the flags left.

#include <gtest/gtest.h>

#include "runtime/CheckStatus.h"
#include "runtime/RepairRuntime.h"
#include "tests/native/RuntimeFixture.h"

namespace kestrove::runtime {
namespace {

using fakes::FakeRegistry;
using kestrove::testing::English;
using kestrove::testing::kDaemon;
using kestrove::testing::kSystem;
using kestrove::testing::Machine;
using kestrove::testing::RecordingLog;

// The two progress sequences the repair reports. Every case whose daemon section is attempted uses
// the longer one with its extra 80 step, whether that section succeeds or fails, as the
// daemon_path_too_long and program_files cases show.
const std::vector<int> kNoDaemonProgress = {1, 30, 60, 100};
const std::vector<int> kDaemonProgress = {1, 30, 60, 80, 100};

// Builds one expected write under the CSP key. The three writes below make up a whole CSP repair,
// and machine.registry.writes is compared with them as a vector, so their order counts: ImagePath,
// then Signature, then Type.
FakeRegistry::Write CspWrite(const char* name, std::uint32_t type, std::vector<std::uint8_t> data) {
    return {kCspKey, name, {type, std::move(data)}};
}
// The image path is the system folder joined to the module name, so a case with no system folder
// cannot expect this write.
const FakeRegistry::Write kImagePathWrite =
    CspWrite(kImagePathValue, platform::kRegSz,
             platform::RegistryStringData(kSystem + "\\tarnp11v211_s.dll"));
const FakeRegistry::Write kSignatureWrite =
    CspWrite(kSignatureValue, platform::kRegBinary, Machine::Signature());
// Type is written as REG_DWORD with the four bytes {1, 0, 0, 0}, which is the value 1 in
// little-endian order.
const FakeRegistry::Write kTypeWrite = CspWrite(kTypeValue, platform::kRegDword, {1, 0, 0, 0});
// Registers kDaemon without quotes, so a quoted registration is rewritten to this form.
const FakeRegistry::Write kRunWrite = {
    kRunKey, kDaemonValue, {platform::kRegSz, platform::RegistryStringData(kDaemon)}};

// Leaves ImagePath and Type as they are, so the check faults only the CSP signature, yet the
// repair still writes all three CSP values.
void BreakSignature(Machine& m) {
    m.registry.SetRaw(kCspKey, kSignatureValue, platform::kRegBinary, {0, 0});
}

// A daemon any user could plant: "ProgramFilesDir" left unreadable by `spoil`, the runtime
// folder's files at the root of the current drive, the CSP to be repaired and no daemon
// running, so an unguarded repair would register and start "\tarn_corvane\certd_tarn.exe".
void PlantDaemon(Machine& m, void (*spoil)(Machine&)) {
    // Spoils ProgramFilesDir first, so the runtime folder can only come out as the drive-relative
    // "\tarn_corvane". The files are planted there to make that path look complete.
    spoil(m);
    for (const RuntimeFile& f : DefaultRuntimeFiles()) {
        if (f.location == FileLocation::InRuntimeFolder) {
            m.files.paths.insert("\\tarn_corvane\\" + f.name);
        }
    }
    BreakSignature(m);
    // With nothing running, the daemon section wants a start, so an empty started list shows that
    // the start was refused and not merely skipped.
    m.processes.running.clear();
}

// One row of the repair table. It sets up a healthy machine, optionally changes it after the
// check, and states what the repair must produce.
struct RepairCase {
    const char* name;
    void (*arrange)(Machine&);     // the machine the check sees
    void (*afterCheck)(Machine&);  // changes between the check and the repair
    // The exact text the repair leaves in the log, CRLF line ends included.
    std::string log;
    // Progress values in the order they were reported. The check's own progress is cleared before
    // the repair runs.
    std::vector<int> progress;
    // Registry writes in the order they were made. A failed write does not appear here.
    std::vector<FakeRegistry::Write> writes;
    // Paths handed to the process starter, in order.
    std::vector<std::string> started;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

// No-op arrange or afterCheck for cases that need no change at that stage.
void Nothing(Machine&) {}

const RepairCase kCases[] = {
    {"healthy_does_nothing", Nothing, Nothing, "", kNoDaemonProgress, {}, {}},
    {"only_files_missing",
     [](Machine& m) {
         // Only files go missing, so the repair repeats the file report and ends there: no
         // registry writes, no start, and the short progress.
         m.files.paths.erase(kSystem + "\\tarnp11v211.sig");
         m.files.paths.erase(kestrove::testing::kRuntime + "\\tarnp11v211_s.reg");
     },
     Nothing,
     "File tarnp11v211.sig is not exist!\r\nFile tarnp11v211_s.reg is not exist!\r\n"
     "File(s) are not exist! Please reinstall USBKey runtime!\r\n",
     kNoDaemonProgress,
     {},
     {}},
    {"csp_key_absent_is_created",
     [](Machine& m) {
         // A fresh registry that holds only ProgramFilesDir and a correct Run value. The check
         // therefore finds only the CSP key absent, and the repair must create it and write all
         // three values.
         FakeRegistry r;
         r.SetString(kCurrentVersionKey, kProgramFilesValue, "C:\\Program Files");
         r.SetString(kRunKey, kDaemonValue, kDaemon);
         m.registry = r;
     },
     Nothing,
     "Repair CSP, successfully!\r\n",
     kNoDaemonProgress,
     {kImagePathWrite, kSignatureWrite, kTypeWrite},
     {}},
    {"daemon_registered_not_running_is_started",
     [](Machine& m) { m.processes.running.clear(); },
     Nothing,
     "Repair Certificates Daemon,successfully!\r\n",
     kDaemonProgress,
     {kRunWrite},
     {kDaemon}},
    {"daemon_running_with_wrong_registration_is_not_started_again",
     [](Machine& m) { m.registry.SetString(kRunKey, kDaemonValue, "\"" + kDaemon + "\""); },
     Nothing,
     "Repair Certificates Daemon,successfully!\r\n",
     kDaemonProgress,
     {kRunWrite},
     {}},
    {"csp_and_daemon",
     [](Machine& m) {
         // With both sections faulty, the CSP writes and log line come before the daemon's, and
         // the Run write comes last.
         BreakSignature(m);
         m.processes.running.clear();
     },
     Nothing,
     "Repair CSP, successfully!\r\nRepair Certificates Daemon,successfully!\r\n",
     kDaemonProgress,
     {kImagePathWrite, kSignatureWrite, kTypeWrite, kRunWrite},
     {kDaemon}},
    {"run_write_fails",
     [](Machine& m) { m.processes.running.clear(); },
     [](Machine& m) { m.registry.unwritableValues.insert(kDaemonValue); },
     "Repair Certificates Daemon,failed!\r\n",
     kDaemonProgress,
     {},
     {kDaemon}},
    {"run_key_not_writable",
     [](Machine& m) { m.processes.running.clear(); },
     [](Machine& m) { m.registry.readOnly.insert(kRunKey); },
     "Repair Certificates Daemon,failed!\r\n",
     kDaemonProgress,
     {},
     {kDaemon}},
    {"csp_key_cannot_be_created",
     [](Machine& m) {
         // Same registry as csp_key_absent_is_created, but afterCheck makes key creation fail. No
         // value is written and the CSP line says failed.
         FakeRegistry r;
         r.SetString(kCurrentVersionKey, kProgramFilesValue, "C:\\Program Files");
         r.SetString(kRunKey, kDaemonValue, kDaemon);
         m.registry = r;
     },
     [](Machine& m) { m.registry.createFails = true; },
     "Repair CSP, failed!\r\n",
     kNoDaemonProgress,
     {},
     {}},
    {"csp_key_not_writable",
     BreakSignature,
     [](Machine& m) { m.registry.readOnly.insert(kCspKey); },
     "Repair CSP, failed!\r\n",
     kNoDaemonProgress,
     {},
     {}},
    {"signature_write_fails_others_still_written",
     BreakSignature,
     [](Machine& m) { m.registry.unwritableValues.insert(kSignatureValue); },
     "Repair CSP, failed!\r\n",
     kNoDaemonProgress,
     {kImagePathWrite, kTypeWrite},
     {}},
    {"snapshot_failed_so_daemon_is_started",
     [](Machine& m) { m.processes.snapshotFails = true; },
     Nothing,
     "Repair Certificates Daemon,successfully!\r\n",
     kDaemonProgress,
     {kRunWrite},
     {kDaemon}},
    {"daemon_path_too_long_starts_and_writes_nothing",
     [](Machine& m) {
         // A ProgramFilesDir of 248 characters leaves no whole daemon path. The runtime-folder
         // files are reported missing while the system-folder files are still found. The daemon
         // section fails with nothing written and nothing started.
         m.registry.SetString(kCurrentVersionKey, kProgramFilesValue,
                              "C:\\" + std::string(245, 'p'));
     },
     Nothing,
     "File tarncertd_1028.lng is not exist!\r\nFile tarncertd_1033.lng is not exist!\r\n"
     "File tarncertd_2052.lng is not exist!\r\nFile tarnp11v211_s.reg is not exist!\r\n"
     "File certd_tarn.exe is not exist!\r\n"
     "File(s) are not exist! Please reinstall USBKey runtime!\r\n"
     "Repair Certificates Daemon,failed!\r\n",
     kDaemonProgress,
     {},
     {}},
    {"program_files_absent_registers_and_starts_no_relative_daemon",
     [](Machine& m) {
         // ProgramFilesDir is removed: the CSP is still repaired, but the daemon section fails
         // rather than register or start the planted relative path.
         PlantDaemon(m,
                     [](Machine& r) { r.registry.Remove(kCurrentVersionKey, kProgramFilesValue); });
     },
     Nothing,
     "Repair CSP, successfully!\r\nRepair Certificates Daemon,failed!\r\n",
     kDaemonProgress,
     {kImagePathWrite, kSignatureWrite, kTypeWrite},
     {}},
    {"program_files_dword_registers_and_starts_no_relative_daemon",
     [](Machine& m) {
         // Here ProgramFilesDir exists but as a REG_DWORD, and it must be refused just like an
         // absent value.
         PlantDaemon(m, [](Machine& r) {
             r.registry.SetRaw(kCurrentVersionKey, kProgramFilesValue, platform::kRegDword,
                               {7, 0, 0, 0});
         });
     },
     Nothing,
     "Repair CSP, successfully!\r\nRepair Certificates Daemon,failed!\r\n",
     kDaemonProgress,
     {kImagePathWrite, kSignatureWrite, kTypeWrite},
     {}},
    {"system_folder_unavailable_writes_no_image_path",
     [](Machine& m) {
         // With no system folder, the system files are also put under a "?\" prefix, yet the
         // expected log still reports every one of them missing. The ImagePath write is skipped
         // while Signature and Type are written, and CSP is reported as failed.
         m.files.systemDirectory.reset();
         for (const RuntimeFile& f : DefaultRuntimeFiles()) {
             if (f.location == FileLocation::InSystemFolder) m.files.paths.insert("?\\" + f.name);
         }
         BreakSignature(m);
     },
     Nothing,
     "File tarncsp_1028.lng is not exist!\r\nFile tarncsp_1033.lng is not exist!\r\n"
     "File tarncsp_2052.lng is not exist!\r\nFile tarnp11v211.sig is not exist!\r\n"
     "File tarnp11v211.dll is not exist!\r\nFile tarnp11v211_s.sig is not exist!\r\n"
     "File tarnp11v211_s.dll is not exist!\r\nFile msvcp60.dll is not exist!\r\n"
     "File(s) are not exist! Please reinstall USBKey runtime!\r\n"
     "Repair CSP, failed!\r\n",
     kNoDaemonProgress,
     {kSignatureWrite, kTypeWrite},
     {}},
};

using RepairTable = kestrove::testing::CheckedMachineTable<RepairCase>;

// The fixture has already run arrange and the check. afterCheck then changes the machine, so any
// failure shows up only during the repair.
TEST_P(RepairTable, RepairsWhatTheCheckFound) {
    const RepairCase& c = GetParam();
    c.afterCheck(machine);
    // A copy taken to show that the repair does not alter the check's RuntimeState.
    const RuntimeState checked = state;
    // log.text is left holding the check's output because the repair empties the log itself, as
    // the last test shows.
    log.progress.clear();

    const HealthFlags needs = state.Flags();
    const RepairOutcome outcome = RepairRuntime(state, needs, machine.View(), English(), log);

    EXPECT_EQ(log.text, c.log);
    EXPECT_EQ(log.progress, c.progress);
    EXPECT_EQ(machine.registry.writes, c.writes);
    EXPECT_EQ(machine.processes.started, c.started);
    // Started must be reported exactly when a start was attempted. start_fails in the next test
    // shows that an attempted start can still be reported as Failed.
    EXPECT_EQ(outcome.daemonStart == DaemonStart::Started, !c.started.empty());
    // Every key the repair opened must be closed again, even on the failure paths.
    EXPECT_EQ(machine.registry.openKeys, 0);
    EXPECT_EQ(state, checked) << "the repair leaves the check's measurement as it was";

    // A second click repeats only the file report, whatever came of the first.
    const HealthFlags still = AfterRepair(needs);
    EXPECT_EQ(still, (HealthFlags{.daemonRunning = needs.daemonRunning,
                                  .filesMissing = needs.filesMissing}));
    // Clears the first repair's effects so the second run's writes and starts are seen on their
    // own.
    machine.registry.writes.clear();
    machine.processes.started.clear();
    RepairRuntime(state, still, machine.View(), English(), log);
    // The second log is the first log cut just after the CRLF that ends the file report.
    // only_files_missing keeps its whole log, daemon_path_too_long loses its daemon line, and a
    // case with no report expects an empty log.
    const std::size_t fileReport = c.log.find("File(s) are not exist!");
    EXPECT_EQ(log.text, fileReport == std::string::npos
                            ? std::string()
                            : c.log.substr(0, c.log.find("\r\n", fileReport) + 2));
    EXPECT_TRUE(machine.registry.writes.empty());
    EXPECT_TRUE(machine.processes.started.empty());
}

// Each instantiation is named after its case.
INSTANTIATE_TEST_SUITE_P(Machines, RepairTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the daemon really started is told apart from its section's verdict, which is the
// registration's alone.
TEST(RepairRuntime, TellsWhetherTheDaemonStarted) {
    // Expected start result and daemon section verdict for one machine change.
    struct Case {
        const char* name;
        void (*arrange)(Machine&);
        DaemonStart start;
        RepairStep daemon;
    };
    // start_fails shows that a failed start leaves the section Succeeded. Only the refused
    // relative path fails the section itself.
    const Case cases[] = {
        {"started", [](Machine& m) { m.processes.running.clear(); }, DaemonStart::Started,
         RepairStep::Succeeded},
        {"start_fails",
         [](Machine& m) {
             m.processes.running.clear();
             m.processes.startFails = true;
         },
         DaemonStart::Failed, RepairStep::Succeeded},
        {"running_wrong_registration",
         [](Machine& m) { m.registry.SetString(kRunKey, kDaemonValue, "C:\\other.exe"); },
         DaemonStart::NotNeeded, RepairStep::Succeeded},
        {"relative_path_refused",
         [](Machine& m) {
             m.registry.SetRaw(kCurrentVersionKey, kProgramFilesValue, platform::kRegDword,
                               {7, 0, 0, 0});
             m.processes.running.clear();
         },
         DaemonStart::Refused, RepairStep::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new healthy machine, so no change carries over into the next
        // case.
        Machine machine = Machine::Healthy();
        c.arrange(machine);
        RecordingLog log;
        const RuntimeState checked = CheckStatus(machine.View(), English(), log);
        const RepairOutcome outcome =
            RepairRuntime(checked, checked.Flags(), machine.View(), English(), log);
        EXPECT_EQ(outcome.daemonStart, c.start);
        EXPECT_EQ(outcome.daemon, c.daemon);
    }
}

// A default RuntimeState stands for a repair before any check was made, and its Flags ask for
// nothing to be repaired.
TEST(RepairRuntime, BeforeAnyCheckOnlyEmptiesTheLogAndRunsTheProgress) {
    Machine machine;
    const RuntimeState state;
    RecordingLog log;
    // Pre-filled text proves that the repair clears the log even when it has nothing to do.
    log.text = "typed";
    RepairRuntime(state, state.Flags(), machine.View(), English(), log);
    EXPECT_EQ(log.text, "");
    EXPECT_EQ(log.progress, kNoDaemonProgress);
    EXPECT_TRUE(machine.registry.writes.empty());
    EXPECT_TRUE(machine.processes.started.empty());
}

}  // namespace
}  // namespace kestrove::runtime

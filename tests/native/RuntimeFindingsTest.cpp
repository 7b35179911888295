// Why the check judged a section faulty and what each repair step came to: the details
// kestrove-check reports beyond the log's verdicts. Each flag must agree with its findings,
// so the main dialog and the console never disagree about a machine.

#include <gtest/gtest.h>

#include "runtime/CheckStatus.h"
#include "runtime/RepairRuntime.h"
#include "tests/native/RuntimeFixture.h"

namespace kestrove::runtime {
namespace {

using kestrove::testing::kDaemon;
using kestrove::testing::kSystem;
using kestrove::testing::Machine;
using kestrove::testing::RecordingLog;

// Only ProgramFilesDir and the Run value are present, so the CSP key alone is absent and the
// daemon findings stay empty.
void WithoutCspKey(Machine& m) {
    fakes::FakeRegistry registry;
    registry.SetString(kCurrentVersionKey, kProgramFilesValue, "C:\\Program Files");
    registry.SetString(kRunKey, kDaemonValue, kDaemon);
    m.registry = registry;
}

// One machine change and the findings the check must record. Designated initialisers name just the
// fields that must be true.
struct FindingsCase {
    const char* name;
    void (*arrange)(Machine&);
    CspFindings csp;
    DaemonFindings daemon;
};

void PrintTo(const FindingsCase& c, std::ostream* os) { *os << c.name; }

// An empty {} finding means that section is not faulty.
const FindingsCase kFindings[] = {
    {"healthy", [](Machine&) {}, {}, {}},
    {"csp_key_absent", WithoutCspKey, {.keyAbsent = true}, {}},
    {"csp_key_unreadable",
     [](Machine& m) { m.registry.unopenable.insert(kCspKey); },
     {.keyUnreadable = true},
     {}},
    {"image_path_absent",
     [](Machine& m) { m.registry.Remove(kCspKey, kImagePathValue); },
     {.imagePathUnreadable = true},
     {}},
    {"image_path_empty",
     [](Machine& m) { m.registry.SetString(kCspKey, kImagePathValue, ""); },
     {.imagePathEmpty = true},
     {}},
    {"image_path_empty_without_its_terminator",
     [](Machine& m) { m.registry.SetRaw(kCspKey, kImagePathValue, platform::kRegSz, {}); },
     {.imagePathEmpty = true},
     {}},
    {"image_path_names_another_file",
     [](Machine& m) {
         // The healthy value is lowercase, so this uppercase spelling of the same file counts as
         // another module. The comparison is case-sensitive.
         m.registry.SetString(kCspKey, kImagePathValue, kSystem + "\\TARNP11V211_S.DLL");
     },
     {.imagePathOtherModule = true},
     {}},
    {"signature_absent",
     [](Machine& m) { m.registry.Remove(kCspKey, kSignatureValue); },
     {.signatureUnreadable = true},
     {}},
    {"signature_and_image_path_wrong",
     [](Machine& m) {
         // Both faults are recorded together, so the check keeps going after the first fault it
         // finds.
         m.registry.SetString(kCspKey, kImagePathValue, "other.dll");
         m.registry.SetRaw(kCspKey, kSignatureValue, platform::kRegBinary, {0xFF});
     },
     {.imagePathOtherModule = true, .signatureDiffers = true},
     {}},
    {"run_key_unreadable",
     [](Machine& m) { m.registry.unopenable.insert(kRunKey); },
     {},
     {.runKeyUnreadable = true}},
    {"run_value_absent",
     [](Machine& m) { m.registry.Remove(kRunKey, kDaemonValue); },
     {},
     {.runValueUnreadable = true}},
    {"run_value_quoted",
     [](Machine& m) { m.registry.SetString(kRunKey, kDaemonValue, "\"" + kDaemon + "\""); },
     {},
     {.runValueDiffers = true}},
    {"no_whole_daemon_path_to_compare_with",
     [](Machine& m) {
         // A 243-character ProgramFilesDir leaves no whole daemon path. The unchanged Run value
         // then counts as differing, while the still-running daemon keeps notRunning false.
         m.registry.SetString(kCurrentVersionKey, kProgramFilesValue,
                              "C:\\" + std::string(240, 'p'));
     },
     {},
     {.runValueDiffers = true}},
    {"not_running",
     [](Machine& m) { m.processes.running = {"explorer.exe"}; },
     {},
     {.notRunning = true}},
    {"process_list_failed_is_not_not_running",
     [](Machine& m) { m.processes.snapshotFails = true; },
     {},
     {.processListFailed = true}},
    {"unregistered_and_not_running",
     [](Machine& m) {
         // Two daemon findings from one case, recorded side by side.
         m.registry.Remove(kRunKey, kDaemonValue);
         m.processes.running.clear();
     },
     {},
     {.runValueUnreadable = true, .notRunning = true}},
};

using CheckFindingsTable = kestrove::testing::CheckedMachineTable<FindingsCase>;

// The findings come from the fixture's check. Each section's flag must equal Any() over that
// section's findings.
TEST_P(CheckFindingsTable, SayWhyAndAgreeWithTheFlags) {
    const FindingsCase& c = GetParam();
    // Every row here reaches the end of the check, unlike the unreadable-CurrentVersion machine
    // below.
    EXPECT_TRUE(state.findings.completed);
    EXPECT_EQ(state.findings.csp, c.csp);
    EXPECT_EQ(state.findings.daemon, c.daemon);
    EXPECT_EQ(state.Flags().cspFaulty, c.csp.Any());
    EXPECT_EQ(state.Flags().daemonFaulty, c.daemon.Any());
}

INSTANTIATE_TEST_SUITE_P(Machines, CheckFindingsTable, ::testing::ValuesIn(kFindings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckFindings, ACheckThatCannotStartIsNotCompleted) {
    Machine machine = Machine::Healthy();
    // Confirms the healthy machine completes, so the empty result below comes only from the
    // unreadable key.
    ASSERT_TRUE(MeasureRuntime(machine.View()).findings.completed);

    // A machine whose CurrentVersion key is unreadable: nothing is known, nothing is faulty.
    machine.registry.unopenable.insert(kCurrentVersionKey);
    // A stopped daemon would normally give notRunning. Its absence below shows that nothing at all
    // is measured once CurrentVersion cannot be read.
    machine.processes.running.clear();
    const RuntimeState state = MeasureRuntime(machine.View());
    EXPECT_EQ(state.findings, CheckFindings{});
    EXPECT_EQ(state.Flags(), HealthFlags{});
}

// One repair scenario and the verdict expected for each section.
struct OutcomeCase {
    const char* name;
    void (*arrange)(Machine&);  // before the check
    void (*afterCheck)(Machine&);
    RepairOutcome outcome;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

void Nothing(Machine&) {}
// A one-byte signature and no running daemon, so both sections need a repair.
void BreakBoth(Machine& m) {
    m.registry.SetRaw(kCspKey, kSignatureValue, platform::kRegBinary, {0});
    m.processes.running.clear();
}

// {} leaves both steps NotNeeded, which the log check below reads as no heading at all.
const OutcomeCase kOutcomes[] = {
    {"nothing_to_repair", Nothing, Nothing, {}},
    {"only_files_missing",
     [](Machine& m) { m.files.paths.erase(kSystem + "\\msvcp60.dll"); },
     Nothing,
     {}},
    {"both_repaired", BreakBoth, Nothing, {RepairStep::Succeeded, RepairStep::Succeeded}},
    {"csp_key_cannot_be_written",
     BreakBoth,
     [](Machine& m) { m.registry.readOnly.insert(kCspKey); },
     {RepairStep::Failed, RepairStep::Succeeded}},
    {"run_value_cannot_be_written",
     BreakBoth,
     [](Machine& m) { m.registry.unwritableValues.insert(kDaemonValue); },
     {RepairStep::Succeeded, RepairStep::Failed}},
    {"no_whole_daemon_path",
     [](Machine& m) {
         // A 253-character ProgramFilesDir: the CSP is untouched, but the daemon section fails
         // because no whole path exists.
         m.registry.SetString(kCurrentVersionKey, kProgramFilesValue,
                              "C:\\" + std::string(250, 'p'));
     },
     Nothing,
     {RepairStep::NotNeeded, RepairStep::Failed}},
};

using RepairOutcomeTable = kestrove::testing::CheckedMachineTable<OutcomeCase>;

TEST_P(RepairOutcomeTable, MatchesTheWordsInTheLog) {
    const OutcomeCase& c = GetParam();
    c.afterCheck(machine);
    const RepairOutcome outcome =
        RepairRuntime(state, state.Flags(), machine.View(), kestrove::testing::English(), log);
    EXPECT_EQ(outcome.csp, c.outcome.csp) << log.text;
    EXPECT_EQ(outcome.daemon, c.outcome.daemon) << log.text;
    // The log says the same, section by section.
    auto line = [](const char* heading, RepairStep step) {
        return heading + std::string(step == RepairStep::Failed ? "failed!" : "successfully!") +
               "\r\n";
    };
    for (const auto& [heading, step] :
         {std::pair{"Repair CSP, ", c.outcome.csp},
          std::pair{"Repair Certificates Daemon,", c.outcome.daemon}}) {
        // A step that was not needed must leave no heading in the log at all.
        if (step == RepairStep::NotNeeded) {
            EXPECT_EQ(log.text.find(heading), std::string::npos) << log.text;
        } else {
            EXPECT_NE(log.text.find(line(heading, step)), std::string::npos) << log.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, RepairOutcomeTable, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove::runtime

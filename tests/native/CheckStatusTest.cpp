// The status check on one table of machine states: the exact log, the progress positions,
// the flags and which files were found missing.

#include <gtest/gtest.h>

#include <utility>

#include "runtime/CheckStatus.h"
#include "tests/native/RuntimeFixture.h"

namespace kestrove::runtime {
namespace {

using kestrove::testing::English;
using kestrove::testing::kDaemon;
using kestrove::testing::kSystem;
using kestrove::testing::Machine;
using kestrove::testing::RecordingLog;

// Builds the expected log from the three section results. Each section line is followed by a blank
// line, and the verdict asks for repair when any section is bad. For example, Report(false, true,
// false) reads successfully, failed, successfully, then Need repair!.
std::string Report(bool filesBad, bool cspBad, bool daemonBad) {
    auto word = [](bool bad) { return bad ? "failed!" : "successfully!"; };
    return std::string("Check files: ") + word(filesBad) + "\r\n\r\nCheck CSP: " + word(cspBad) +
           "\r\n\r\nCheck Certificates Daemon: " + word(daemonBad) + "\r\n\r\n" +
           (filesBad || cspBad || daemonBad ? "Check status successfully! Need repair!"
                                            : "Check status successfully! Need NOT repair!") +
           "\r\n";
}

// Progress positions of a check that runs to the end. A check that cannot start stops after 10.
const std::vector<int> kFullProgress = {10, 40, 70, 90, 100};
// The five files of the runtime folder, in the order the state lists them. Cases that move the
// runtime folder place these files there, and cases where no runtime folder can be formed expect
// all of them missing.
const std::vector<std::string> kRuntimeFolderFiles = {"tarncertd_1028.lng", "tarncertd_1033.lng",
                                                      "tarncertd_2052.lng", "tarnp11v211_s.reg",
                                                      "certd_tarn.exe"};

// One machine state: the change to a healthy machine, the flags the check must set, and the names
// of files not found, in the state's file order.
struct CheckCase {
    const char* name;
    void (*arrange)(Machine&);
    HealthFlags flags;
    std::vector<std::string> missing;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// n copies of one byte, used for values sized around the 260-byte read buffer.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t fill) {
    return std::vector<std::uint8_t>(n, fill);
}

// Stores the signature as a binary value under the CSP key.
void SetSignature(Machine& m, std::vector<std::uint8_t> bytes) {
    m.registry.SetRaw(kCspKey, kSignatureValue, platform::kRegBinary, std::move(bytes));
}

const CheckCase kCases[] = {
    {"healthy", [](Machine&) {}, {.daemonRunning = true}, {}},
    {"one_file_missing",
     [](Machine& m) { m.files.paths.erase(kSystem + "\\tarnp11v211.sig"); },
     {.daemonRunning = true, .filesMissing = true},
     {"tarnp11v211.sig"}},
    {"csp_key_missing",
     [](Machine& m) {
         // An empty registry holding only ProgramFilesDir and the Run value, so the CSP key is
         // absent while the folders and the daemon stay healthy.
         m.registry = fakes::FakeRegistry();
         m.registry.SetString(kCurrentVersionKey, kProgramFilesValue, "C:\\Program Files");
         m.registry.SetString(kRunKey, kDaemonValue, kDaemon);
     },
     {.daemonRunning = true, .cspFaulty = true},
     {}},
    {"image_path_other_folder",
     [](Machine& m) {
         // Another folder with the right file name is not faulty, nor is the bare name below. The
         // same path in capitals is faulty, so the comparison looks only at the name and counts
         // case.
         m.registry.SetString(kCspKey, kImagePathValue, "D:\\other\\tarnp11v211_s.dll");
     },
     {.daemonRunning = true},
     {}},
    {"image_path_bare_name",
     [](Machine& m) { m.registry.SetString(kCspKey, kImagePathValue, "tarnp11v211_s.dll"); },
     {.daemonRunning = true},
     {}},
    {"image_path_in_capitals",
     [](Machine& m) {
         m.registry.SetString(kCspKey, kImagePathValue, kSystem + "\\TARNP11V211_S.DLL");
     },
     {.daemonRunning = true, .cspFaulty = true},
     {}},
    {"image_path_absent",
     [](Machine& m) { m.registry.Remove(kCspKey, kImagePathValue); },
     {.daemonRunning = true, .cspFaulty = true},
     {}},
    {"image_path_too_long_to_read",
     [](Machine& m) {
         // 261 bytes do not fit the 260-byte read, so the image path counts as faulty.
         m.registry.SetRaw(kCspKey, kImagePathValue, platform::kRegSz, Bytes(261, 'x'));
     },
     {.daemonRunning = true, .cspFaulty = true},
     {}},
    {"signature_shorter_prefix",
     [](Machine& m) {
         auto s = Machine::Signature();
         // A 16-byte prefix of the expected signature passes, and so does an empty value. A
         // flipped bit at index 127, one extra byte, or a value that fills or passes 260 bytes
         // fails.
         s.resize(16);
         SetSignature(m, s);
     },
     {.daemonRunning = true},
     {}},
    {"signature_empty", [](Machine& m) { SetSignature(m, {}); }, {.daemonRunning = true}, {}},
    {"signature_one_byte_off",
     [](Machine& m) {
         auto s = Machine::Signature();
         s[127] ^= 1;
         SetSignature(m, s);
     },
     {.daemonRunning = true, .cspFaulty = true},
     {}},
    {"signature_longer_than_ours",
     [](Machine& m) {
         auto s = Machine::Signature();
         s.push_back(0);
         SetSignature(m, s);
     },
     {.daemonRunning = true, .cspFaulty = true},
     {}},
    {"signature_fills_the_read_buffer",
     [](Machine& m) {
         auto s = Machine::Signature();
         s.resize(260, 0xAA);
         SetSignature(m, s);
     },
     {.daemonRunning = true, .cspFaulty = true},
     {}},
    {"signature_beyond_the_read_buffer",
     [](Machine& m) { SetSignature(m, Bytes(261, 0)); },
     {.daemonRunning = true, .cspFaulty = true},
     {}},
    {"type_5_is_not_looked_at",
     [](Machine& m) {
         // A DWORD of 5 under the type value changes nothing, because the check does not read that
         // value.
         m.registry.SetRaw(kCspKey, kTypeValue, platform::kRegDword, {5, 0, 0, 0});
     },
     {.daemonRunning = true},
     {}},
    {"run_value_quoted",
     [](Machine& m) { m.registry.SetString(kRunKey, kDaemonValue, "\"" + kDaemon + "\""); },
     {.daemonRunning = true, .daemonFaulty = true},
     {}},
    {"run_value_with_arguments",
     [](Machine& m) { m.registry.SetString(kRunKey, kDaemonValue, kDaemon + " /silent"); },
     {.daemonRunning = true, .daemonFaulty = true},
     {}},
    {"daemon_not_running",
     [](Machine& m) { m.processes.running = {"explorer.exe"}; },
     {.daemonFaulty = true},
     {}},
    {"daemon_name_in_capitals",
     [](Machine& m) { m.processes.running = {"CERTD_TARN.EXE"}; },
     {.daemonFaulty = true},
     {}},
    {"daemon_running_not_registered",
     [](Machine& m) { m.registry.Remove(kRunKey, kDaemonValue); },
     {.daemonRunning = true, .daemonFaulty = true},
     {}},
    {"run_key_unopenable",
     [](Machine& m) { m.registry.unopenable.insert(kRunKey); },
     {.daemonRunning = true, .daemonFaulty = true},
     {}},
    {"snapshot_failure",
     [](Machine& m) { m.processes.snapshotFails = true; },
     {.daemonFaulty = true},
     {}},
    {"program_files_absent_judges_against_the_drive_root",
     [](Machine& m) {
         // With ProgramFilesDir absent, the runtime folder becomes \tarn_corvane under the drive
         // root. With the files and the Run value placed there, the machine is healthy. AddKey
         // keeps CurrentVersion openable, so the check still runs.
         m.registry = fakes::FakeRegistry();
         m.registry.AddKey(kCurrentVersionKey);
         m.registry.SetString(kCspKey, kImagePathValue, kSystem + "\\tarnp11v211_s.dll");
         SetSignature(m, Machine::Signature());
         m.registry.SetString(kRunKey, kDaemonValue, "\\tarn_corvane\\certd_tarn.exe");
         for (const std::string& f : kRuntimeFolderFiles)
             m.files.paths.insert("\\tarn_corvane\\" + f);
     },
     {.daemonRunning = true},
     {}},
    {"program_files_not_a_string_judges_like_absent",
     [](Machine& m) {
         // A DWORD ProgramFilesDir is judged as if it were absent, against the same root folder.
         m.registry.SetRaw(kCurrentVersionKey, kProgramFilesValue, platform::kRegDword,
                           {7, 0, 0, 0});
         m.registry.SetString(kRunKey, kDaemonValue, "\\tarn_corvane\\certd_tarn.exe");
         for (const std::string& f : kRuntimeFolderFiles)
             m.files.paths.insert("\\tarn_corvane\\" + f);
     },
     {.daemonRunning = true},
     {}},
    {"runtime_folder_too_long",
     [](Machine& m) {
         // This folder is 243 characters, and adding \tarn_corvane gives 256, which fits. Every
         // file path inside it passes 260, so all five files count as missing. The daemon is
         // faulty even though its Run value holds that very path.
         const std::string longFolder = "C:\\" + std::string(240, 'p');
         m.registry.SetString(kCurrentVersionKey, kProgramFilesValue, longFolder);
         m.registry.SetString(kRunKey, kDaemonValue, longFolder + "\\tarn_corvane\\certd_tarn.exe");
         for (const std::string& f : kRuntimeFolderFiles) {
             m.files.paths.insert(longFolder + "\\tarn_corvane\\" + f);
         }
     },
     {.daemonRunning = true, .daemonFaulty = true, .filesMissing = true},
     kRuntimeFolderFiles},
    {"program_files_fills_the_buffer_without_terminator",
     [](Machine& m) {
         // 260 bytes with no terminator leave no room for one. All runtime files then count as
         // missing and the daemon as faulty.
         m.registry.SetRaw(kCurrentVersionKey, kProgramFilesValue, platform::kRegSz,
                           Bytes(260, 'p'));
     },
     {.daemonRunning = true, .daemonFaulty = true, .filesMissing = true},
     kRuntimeFolderFiles},
    {"system_folder_unavailable",
     [](Machine& m) { m.files.systemDirectory.reset(); },
     {.daemonRunning = true, .filesMissing = true},
     {"tarncsp_1028.lng", "tarncsp_1033.lng", "tarncsp_2052.lng", "tarnp11v211.sig",
      "tarnp11v211.dll", "tarnp11v211_s.sig", "tarnp11v211_s.dll", "msvcp60.dll"}},
};

using CheckStatusTable = kestrove::testing::CheckedMachineTable<CheckCase>;

// The suite's fixture has already checked the case's machine; this test only reads its log, state
// and machine.
TEST_P(CheckStatusTable, ReportsFlagsAndMissingFiles) {
    const CheckCase& c = GetParam();
    EXPECT_EQ(log.text, Report(c.flags.filesMissing, c.flags.cspFaulty, c.flags.daemonFaulty));
    EXPECT_EQ(log.progress, kFullProgress);
    EXPECT_EQ(state.Flags(), c.flags);
    std::vector<std::string> missing;
    for (const RuntimeFile& file : state.files) {
        // Missing names are collected in the order of state.files, which each case's list follows.
        if (!file.present) missing.push_back(file.name);
    }
    EXPECT_EQ(missing, c.missing);
    // This holds in every case, including those that end early, so each key the check opens is
    // closed.
    EXPECT_EQ(machine.registry.openKeys, 0) << "every key is closed";
    EXPECT_TRUE(machine.registry.writes.empty()) << "the check never writes";
    EXPECT_TRUE(machine.processes.started.empty());
}

INSTANTIATE_TEST_SUITE_P(Machines, CheckStatusTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows loads a CSP and starts a Run value only from a string value, so the right bytes under
// any other type are as wrong as the wrong bytes; both values follow the same rule.
TEST(CheckStatus, OnlyStringTypesCanHoldImagePathAndRunValue) {
    // The same correct text is stored under each registry type, and only the two string types may
    // pass.
    const std::pair<std::uint32_t, bool> kTypes[] = {
        {0, false},  // REG_NONE
        {platform::kRegSz, true},
        {platform::kRegExpandSz, true},
        {platform::kRegBinary, false},
        {platform::kRegDword, false},
        {6, false},  // REG_LINK
        {platform::kRegMultiSz, false},
    };
    for (const auto& [type, matches] : kTypes) {
        SCOPED_TRACE(type);
        Machine machine = Machine::Healthy();
        auto store = [&](const char* key, const char* name, const std::string& text) {
            std::vector<std::uint8_t> data = platform::RegistryStringData(text);
            // REG_MULTI_SZ gets a second terminator, making a well-formed one-item list, so a
            // failure there comes from the type alone.
            if (type == platform::kRegMultiSz) data.push_back(0);  // the list's end
            machine.registry.SetRaw(key, name, type, data);
        };
        store(kCspKey, kImagePathValue, kSystem + "\\tarnp11v211_s.dll");
        store(kRunKey, kDaemonValue, kDaemon);
        RecordingLog log;
        // The CSP and the daemon come out faulty under exactly the same types.
        const HealthFlags flags = CheckStatus(machine.View(), English(), log).Flags();
        EXPECT_EQ(flags.cspFaulty, !matches);
        EXPECT_EQ(flags.daemonFaulty, !matches);
        EXPECT_EQ(log.text, Report(false, !matches, !matches));
    }
}

TEST(CheckStatus, UnreadableCurrentVersionKeyEndsTheCheckAtOnce) {
    Machine machine = Machine::Healthy();
    // The key is named in mixed case, yet it still blocks the check, so the fake matches key names
    // without regard to case.
    machine.registry.unopenable.insert("software\\microsoft\\WINDOWS\\currentversion");
    RecordingLog log;
    const RuntimeState state = CheckStatus(machine.View(), English(), log);
    EXPECT_EQ(log.text, "Check status failed!");
    // The check stops after its first progress step.
    EXPECT_EQ(log.progress, std::vector<int>{10});
    // An incomplete check asks for no repair.
    EXPECT_FALSE(state.findings.completed);
    EXPECT_FALSE(state.Flags().NeedsRepair());
}

TEST(CheckStatus, ComputesTheFoldersAndAppendsToExistingLog) {
    Machine machine = Machine::Healthy();
    RecordingLog log;
    // Earlier text stays in place: the check appends to the log.
    log.text = "typed";
    const RuntimeState state = CheckStatus(machine.View(), English(), log);
    EXPECT_EQ(state.systemFolder, kSystem);
    EXPECT_EQ(state.runtimeFolder, kestrove::testing::kRuntime);
    EXPECT_EQ(state.daemonPath, kDaemon);
    EXPECT_EQ(log.text, "typed" + Report(false, false, false));
}

// The measurement is a function of the machine alone: the same machine measures the same, a
// file put back is found, and nothing is reported while measuring.
TEST(CheckStatus, MeasuringDependsOnTheMachineAloneAndShowsNothing) {
    Machine machine = Machine::Healthy();
    machine.files.paths.erase(kSystem + "\\msvcp60.dll");
    const RuntimeState first = MeasureRuntime(machine.View());
    EXPECT_EQ(MeasureRuntime(machine.View()), first);
    // Index 7 is msvcp60.dll, the eighth and last of the system files.
    EXPECT_FALSE(first.files[7].present);
    EXPECT_TRUE(first.Flags().filesMissing);

    RecordingLog log;
    // Reporting a stored measurement gives the same log that a full check of the machine would.
    ReportCheck(first, English(), log);
    EXPECT_EQ(log.text, Report(true, false, false)) << "the report is the measurement's";

    // Once the file is put back, the next measurement finds it.
    machine.files.paths.insert(kSystem + "\\msvcp60.dll");
    EXPECT_TRUE(MeasureRuntime(machine.View()).files[7].present);
}

}  // namespace
}  // namespace kestrove::runtime

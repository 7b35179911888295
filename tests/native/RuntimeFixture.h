#pragma once
// A machine with a healthy USBKey runtime on the fakes, a log that records what it is told,
// and the English catalogue (no language file), for the check and repair tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/StringCatalog.h"
#include "runtime/CheckStatus.h"
#include "runtime/CspSignature.h"
#include "runtime/LogView.h"
#include "runtime/RuntimeInventory.h"
#include "runtime/RuntimeMachine.h"
#include "tests/fakes/FakeMachine.h"
#include "tests/fakes/RecordingViews.h"

namespace kestrove::testing {

inline const std::string kSystem = "C:\\WINDOWS\\system32";
inline const std::string kRuntime = "C:\\Program Files\\tarn_corvane";
inline const std::string kDaemon = kRuntime + "\\certd_tarn.exe";

using fakes::RecordingLog;

struct Machine {
    fakes::FakeRegistry registry;
    fakes::FakeFileSystem files;
    fakes::FakeProcesses processes;

    runtime::RuntimeMachine View() { return runtime::RuntimeMachine{registry, files, processes}; }

    static std::vector<std::uint8_t> Signature() {
        return {runtime::CspSignature.begin(), runtime::CspSignature.end()};
    }

    // Everything in place and the daemon running.
    static Machine Healthy() {
        Machine m;
        m.registry.SetString(runtime::kCurrentVersionKey, runtime::kProgramFilesValue,
                             "C:\\Program Files");
        m.registry.SetString(runtime::kCspKey, runtime::kImagePathValue,
                             kSystem + "\\tarnp11v211_s.dll");
        m.registry.SetRaw(runtime::kCspKey, runtime::kSignatureValue, platform::kRegBinary,
                          Signature());
        m.registry.SetRaw(runtime::kCspKey, runtime::kTypeValue, platform::kRegDword, {1, 0, 0, 0});
        m.registry.SetString(runtime::kRunKey, runtime::kDaemonValue, kDaemon);
        for (const runtime::RuntimeFile& file : runtime::DefaultRuntimeFiles()) {
            const bool inSystem = file.location == runtime::FileLocation::InSystemFolder;
            m.files.paths.insert((inSystem ? kSystem : kRuntime) + "\\" + file.name);
        }
        m.processes.running = {"System", "explorer.exe", "certd_tarn.exe"};
        return m;
    }
};

// The English catalogue: no language file loaded.
inline const i18n::StringCatalog& English() {
    static const i18n::StringCatalog english;
    return english;
}

// A table of machine states for the check and the repair: each case changes a healthy machine
// with its `arrange`, then the check runs on it, in English.
template <typename Case>
class CheckedMachineTable : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        this->GetParam().arrange(machine);
        state = runtime::CheckStatus(machine.View(), English(), log);
    }
    Machine machine = Machine::Healthy();
    runtime::RuntimeState state;
    RecordingLog log;
};

}  // namespace kestrove::testing

// The status check and the repair in-process on the fakes. The baseline is the bare cost of
// building the 13 file paths and looking each up once, which every check must do anyway;
// read the check's time as a multiple of it.

#include <benchmark/benchmark.h>

#include "common/Path.h"
#include "runtime/CheckStatus.h"
#include "runtime/RepairRuntime.h"
#include "tests/native/RuntimeFixture.h"

namespace kestrove::runtime {
namespace {

using kestrove::testing::Machine;
using kestrove::testing::RecordingLog;

void BM_BaselineFileLookups(benchmark::State& bench) {
    Machine machine = Machine::Healthy();
    const std::optional<std::string> system = kestrove::testing::kSystem;
    const std::optional<std::string> runtime = kestrove::testing::kRuntime;
    for (auto _ : bench) {
        int found = 0;
        for (const RuntimeFile& file : DefaultRuntimeFiles()) {
            const auto path = common::JoinPath(
                file.location == FileLocation::InSystemFolder ? system : runtime, file.name);
            found += machine.files.PathExists(*path) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BaselineFileLookups);

void BM_CheckStatusHealthy(benchmark::State& bench) {
    Machine machine = Machine::Healthy();
    for (auto _ : bench) {
        RecordingLog log;
        CheckStatus(machine.View(), kestrove::testing::English(), log);
        benchmark::DoNotOptimize(log.text.data());
    }
}
BENCHMARK(BM_CheckStatusHealthy);

void BM_CheckAndRepairFaulty(benchmark::State& bench) {
    for (auto _ : bench) {
        bench.PauseTiming();
        Machine machine = Machine::Healthy();
        machine.registry.SetRaw(kCspKey, kSignatureValue, platform::kRegBinary, {0});
        machine.processes.running.clear();
        bench.ResumeTiming();
        RecordingLog log;
        const RuntimeState state = CheckStatus(machine.View(), kestrove::testing::English(), log);
        RepairRuntime(state, state.Flags(), machine.View(), kestrove::testing::English(), log);
        benchmark::DoNotOptimize(log.text.data());
    }
}
BENCHMARK(BM_CheckAndRepairFaulty);

}  // namespace
}  // namespace kestrove::runtime

BENCHMARK_MAIN();

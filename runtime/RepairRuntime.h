#pragma once
// Restores what the last status check found wrong and the tool can restore: the CSP
// registration and the daemon's Run entry, starting the daemon when it was not running.
// Missing files are only named; a reinstallation must bring them back.

#include "runtime/LogView.h"
#include "runtime/RuntimeMachine.h"
#include "runtime/RuntimeState.h"

namespace kestrove::runtime {

// What became of each step: the log shows the same as "successfully!" or "failed!".
enum class RepairStep {
    NotNeeded,  // the last check found nothing wrong there
    Succeeded,
    Failed,
};

struct RepairOutcome {
    RepairStep csp = RepairStep::NotNeeded;
    RepairStep daemon = RepairStep::NotNeeded;

    bool operator==(const RepairOutcome&) const = default;
};

RepairOutcome RepairRuntime(RuntimeState& state, const RuntimeMachine& machine, LogView& log);

}  // namespace kestrove::runtime

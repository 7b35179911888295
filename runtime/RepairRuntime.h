#pragma once
// Restores what the last status check found wrong and the tool can restore: the CSP
// registration and the daemon's Run entry, starting the daemon when it was not running.
// Missing files are only named; a reinstallation must bring them back.

#include "runtime/LogView.h"
#include "runtime/RuntimeMachine.h"
#include "runtime/RuntimeState.h"

namespace kestrove::runtime {

void RepairRuntime(RuntimeState& state, const RuntimeMachine& machine, LogView& log);

}  // namespace kestrove::runtime

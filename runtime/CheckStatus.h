#pragma once
// Measures the machine against the runtime inventory: files, then the CSP registration, then
// the certificate daemon. Reports to the log, sets the health flags, changes nothing.

#include "runtime/LogView.h"
#include "runtime/RuntimeMachine.h"
#include "runtime/RuntimeState.h"

namespace kestrove::runtime {

void CheckStatus(RuntimeState& state, const RuntimeMachine& machine, LogView& log);

}  // namespace kestrove::runtime

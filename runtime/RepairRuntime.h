#pragma once
// Restores what a status check found wrong and the tool can restore: the CSP registration and
// the daemon's Run entry, starting the daemon when it was not running. Missing files are only
// named; a reinstallation must bring them back.

#include "i18n/StringCatalog.h"
#include "runtime/LogView.h"
#include "runtime/RuntimeMachine.h"
#include "runtime/RuntimeState.h"

namespace kestrove::runtime {

// What became of each step: the log shows the same as "successfully!" or "failed!".
enum class RepairStep {
    NotNeeded,  // nothing to repair there
    Succeeded,
    Failed,
};

// What became of starting the daemon, which the log never tells.
enum class DaemonStart {
    NotNeeded,  // the daemon section was not repaired, or the daemon was running
    Started,    // the system started it
    Failed,     // the system could not start it
    Refused,    // it was not running, but its path was cut off or not absolute: nothing started
};

struct RepairOutcome {
    RepairStep csp = RepairStep::NotNeeded;
    RepairStep daemon = RepairStep::NotNeeded;
    DaemonStart daemonStart = DaemonStart::NotNeeded;

    bool operator==(const RepairOutcome&) const = default;
};

// Repairs, for the check that measured `checked`, what `needs` asks for (the check's own
// flags the first time; see AfterRepair), reporting in `texts`' language to `log`.
RepairOutcome RepairRuntime(const RuntimeState& checked, const HealthFlags& needs,
                            const RuntimeMachine& machine, const i18n::StringCatalog& texts,
                            LogView& log);

// What a further repair after `needs` is still asked to do: name the missing files again,
// since only a reinstallation brings them back, but write each registry section only once per
// check, whatever came of it.
HealthFlags AfterRepair(HealthFlags needs);

}  // namespace kestrove::runtime

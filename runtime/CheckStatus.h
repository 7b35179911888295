#pragma once
// The status check: measures the machine against the runtime inventory (files, then the CSP
// registration, then the certificate daemon) and reports what it found in the log. Measuring
// changes nothing and shows nothing; reporting only writes the log and moves the progress bar.

#include "i18n/StringCatalog.h"
#include "runtime/LogView.h"
#include "runtime/RuntimeMachine.h"
#include "runtime/RuntimeState.h"

namespace kestrove::runtime {

// What the machine holds, compared with the inventory; `findings.completed` is false when the
// check could not start (the CurrentVersion key cannot be read).
RuntimeState MeasureRuntime(const RuntimeMachine& machine);

// The log pane's report of a measurement, in `texts`' language: a line per section with its
// verdict and the overall verdict, with the progress bar's positions in between.
void ReportCheck(const RuntimeState& state, const i18n::StringCatalog& texts, LogView& log);

// Measures and reports; returns the measurement for the repair.
RuntimeState CheckStatus(const RuntimeMachine& machine, const i18n::StringCatalog& texts,
                         LogView& log);

}  // namespace kestrove::runtime

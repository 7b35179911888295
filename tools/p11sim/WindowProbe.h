#pragma once
// What the calling program shows while ExtInitToken keeps it waiting: its visible top-level
// windows, so a GUI test can tell afterwards whether a wait window was up during the call.

#include <vector>

#include "tools/p11sim/SimState.h"

namespace kestrove::p11sim {

// The visible top-level windows of this process, topmost first, at most kMaxWindows. Empty
// where there are no windows to look at (the native build).
std::vector<VisibleWindow> VisibleWindowsOfThisProcess();

}  // namespace kestrove::p11sim

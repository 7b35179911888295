#pragma once
// The token simulator (tools/p11sim) in the prefix we run in: installed into the system
// directory by the same helper script the demo uses (scripts/install-p11sim.sh, run as a Unix
// program from inside Wine), and its state file read back afterwards.

#include <windows.h>

#include <string>
#include <vector>

namespace kestrove::driving {

// Which build of the simulator: the whole module, one without E_GetAuxFunctionList, or one
// without C_GetFunctionList.
enum class SimulatorVariant { Whole, WithoutAuxList, WithoutFunctionList };

// Runs the helper script on this prefix (WINEPREFIX): `config` are configuration lines (e.g.
// "slots=1,2", "ext_init_delay_ms=1500"), `state` the lines of a fresh state file (none: a
// blank token). False when it did not succeed. Needs KESTROVE_P11SIM_INSTALL (the script),
// KESTROVE_P11SIM_DLL and, for the variant, KESTROVE_P11SIM_NOAUX_DLL (Unix paths).
bool InstallSimulator(const std::vector<std::string>& config = {},
                      const std::vector<std::string>& state = {},
                      SimulatorVariant variant = SimulatorVariant::Whole);

// Copies the whole simulator to `path`, somewhere the tool must never load it from.
bool PlantSimulatorAt(const std::string& path);

// The simulator's state file as key=value lines, in file order; a key may repeat.
struct SimulatorState {
    std::vector<std::pair<std::string, std::string>> entries;
    // The first value of `key`, or "<absent>".
    std::string Get(const std::string& key) const;
    // Every value of `key`, in order.
    std::vector<std::string> All(const std::string& key) const;
};
SimulatorState ReadSimulatorState();

}  // namespace kestrove::driving

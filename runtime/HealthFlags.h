#pragma once
// What the status check found, as the main dialog keeps it for the repair.

namespace kestrove::runtime {

struct HealthFlags {
    bool daemonRunning = false;
    bool daemonFaulty = false;
    bool cspFaulty = false;
    bool filesMissing = false;

    bool NeedsRepair() const { return filesMissing || cspFaulty || daemonFaulty; }
};

}  // namespace kestrove::runtime

#pragma once
// What the status check found and computed, kept by the main dialog for the repair.

#include <optional>
#include <string>

#include "runtime/RuntimeInventory.h"

namespace kestrove::runtime {

struct HealthFlags {
    bool daemonRunning = false;
    bool daemonFaulty = false;
    bool cspFaulty = false;
    bool filesMissing = false;

    bool NeedsRepair() const { return filesMissing || cspFaulty || daemonFaulty; }
};

struct RuntimeState {
    HealthFlags flags;
    // Nothing while unknown or when the path would not fit a 260-character buffer.
    std::optional<std::string> systemFolder;
    std::optional<std::string> runtimeFolder;
    std::optional<std::string> daemonPath;
    RuntimeFileTable files = DefaultRuntimeFiles();
};

}  // namespace kestrove::runtime

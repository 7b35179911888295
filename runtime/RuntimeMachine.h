#pragma once
// The parts of the machine the runtime check and repair work on.

#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/Registry.h"

namespace kestrove::runtime {

struct RuntimeMachine {
    platform::Registry& registry;
    platform::FileSystem& files;
    platform::Processes& processes;
};

}  // namespace kestrove::runtime

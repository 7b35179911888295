#pragma once
// The real process list, and starting a program.

#include "platform/Processes.h"

namespace kestrove::platform {

class Win32Processes final : public Processes {
  public:
    bool ListExecutableNames(std::vector<std::string>& names) override;
    bool Start(const std::string& path) override;
};

}  // namespace kestrove::platform

#pragma once
// The real file system: whether a path exists, and the system directory.

#include "platform/FileSystem.h"

namespace kestrove::platform {

class Win32FileSystem final : public FileSystem {
  public:
    bool PathExists(const std::string& path) override;
    std::optional<std::string> SystemDirectory() override;
};

}  // namespace kestrove::platform

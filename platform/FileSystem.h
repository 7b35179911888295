#pragma once
// The file-system questions the runtime check asks.

#include <optional>
#include <string>

namespace kestrove::platform {

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // PathFileExistsA: a file or a folder is there.
    virtual bool PathExists(const std::string& path) = 0;
    // GetSystemDirectoryA into a 260-character buffer; nothing when the call fails or the
    // directory does not fit.
    virtual std::optional<std::string> SystemDirectory() = 0;
};

}  // namespace kestrove::platform

#pragma once
// The real registry, file system and process list.

#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/Registry.h"

namespace kestrove::platform {

class Win32Registry final : public Registry {
  public:
    std::int32_t OpenKey(const std::string& path, RegistryAccess access, RegistryKey& key) override;
    std::int32_t CreateKey(const std::string& path, RegistryKey& key) override;
    std::int32_t QueryValue(RegistryKey key, const std::string& name, std::size_t capacity,
                            std::vector<std::uint8_t>& data) override;
    std::int32_t SetValue(RegistryKey key, const std::string& name, std::uint32_t type,
                          const std::vector<std::uint8_t>& data) override;
    void CloseKey(RegistryKey key) override;
};

class Win32FileSystem final : public FileSystem {
  public:
    bool PathExists(const std::string& path) override;
    std::optional<std::string> SystemDirectory() override;
};

class Win32Processes final : public Processes {
  public:
    bool ListExecutableNames(std::vector<std::string>& names) override;
    bool Start(const std::string& path) override;
};

}  // namespace kestrove::platform

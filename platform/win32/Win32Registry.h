#pragma once
// The real registry below HKEY_LOCAL_MACHINE.

#include "platform/Registry.h"

namespace kestrove::platform {

class Win32Registry final : public Registry {
  public:
    RegistryResult OpenKey(const std::string& path, RegistryAccess access, ScopedKey& key) override;
    RegistryResult CreateKey(const std::string& path, ScopedKey& key) override;
    RegistryResult QueryValue(const ScopedKey& key, const std::string& name, std::size_t capacity,
                              RegistryValue& value) override;
    RegistryResult SetValue(const ScopedKey& key, const std::string& name, std::uint32_t type,
                            const std::vector<std::uint8_t>& data) override;

  protected:
    void CloseKey(RegistryHandle handle) override;
};

// What a Win32 status code means to the tool.
RegistryResult NamedRegistryResult(long status);

}  // namespace kestrove::platform

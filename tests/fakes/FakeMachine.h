#pragma once
// In-memory registry, file system and process list, with injected failures and a record of
// what was written and started.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/Registry.h"

namespace kestrove::fakes {

class FakeRegistry : public platform::Registry {
  public:
    using Value = platform::RegistryValue;
    struct Write {
        std::string key, name;
        Value value;
        bool operator==(const Write&) const = default;
    };

    // Key paths compare without regard to case, as in the registry.
    void SetString(const std::string& key, const std::string& name, const std::string& text);
    void SetRaw(const std::string& key, const std::string& name, std::uint32_t type,
                std::vector<std::uint8_t> data);
    void AddKey(const std::string& key);
    void Remove(const std::string& key, const std::string& name);
    bool HasKey(const std::string& key) const;
    const Value* Find(const std::string& key, const std::string& name) const;

    // Injected failures, by key path (any case) or value name.
    std::set<std::string> unopenable;  // OpenKey fails for any access
    std::set<std::string> readOnly;    // OpenKey with All access fails
    bool createFails = false;
    std::set<std::string> unwritableValues;  // SetValue fails for these names

    std::vector<Write> writes;
    int openKeys = 0;

    platform::RegistryResult OpenKey(const std::string& path, platform::RegistryAccess access,
                                     platform::ScopedKey& key) override;
    platform::RegistryResult CreateKey(const std::string& path, platform::ScopedKey& key) override;
    platform::RegistryResult QueryValue(const platform::ScopedKey& key, const std::string& name,
                                        std::size_t capacity,
                                        platform::RegistryValue& value) override;
    platform::RegistryResult SetValue(const platform::ScopedKey& key, const std::string& name,
                                      std::uint32_t type,
                                      const std::vector<std::uint8_t>& data) override;

  protected:
    void CloseKey(platform::RegistryHandle handle) override;

  private:
    static std::string Fold(const std::string& path);
    const std::string& PathOf(const platform::ScopedKey& key) const;
    std::map<std::string, std::map<std::string, Value>> keys;  // folded path -> values
    std::map<platform::RegistryHandle, std::string> handles;
    platform::RegistryHandle nextHandle = 0x100;
};

class FakeFileSystem : public platform::FileSystem {
  public:
    std::set<std::string> paths;  // files and folders that exist, exact spelling
    std::optional<std::string> systemDirectory = std::string("C:\\WINDOWS\\system32");

    bool PathExists(const std::string& path) override { return paths.count(path) != 0; }
    std::optional<std::string> SystemDirectory() override { return systemDirectory; }
};

class FakeProcesses : public platform::Processes {
  public:
    std::vector<std::string> running;
    bool snapshotFails = false;
    bool startFails = false;
    std::vector<std::string> started;  // every program asked to start, started or not

    bool ListExecutableNames(std::vector<std::string>& names) override;
    bool Start(const std::string& path) override;
};

}  // namespace kestrove::fakes

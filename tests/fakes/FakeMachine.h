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
    struct Value {
        std::uint32_t type;
        std::vector<std::uint8_t> data;
        bool operator==(const Value&) const = default;
    };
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

    std::int32_t OpenKey(const std::string& path, platform::RegistryAccess access,
                         platform::RegistryKey& key) override;
    std::int32_t CreateKey(const std::string& path, platform::RegistryKey& key) override;
    std::int32_t QueryValue(platform::RegistryKey key, const std::string& name,
                            std::size_t capacity, std::vector<std::uint8_t>& data) override;
    std::int32_t SetValue(platform::RegistryKey key, const std::string& name, std::uint32_t type,
                          const std::vector<std::uint8_t>& data) override;
    void CloseKey(platform::RegistryKey key) override;

  private:
    static std::string Fold(const std::string& path);
    std::map<std::string, std::map<std::string, Value>> keys;  // folded path -> values
    std::map<platform::RegistryKey, std::string> handles;
    platform::RegistryKey nextHandle = 0x100;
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
    std::vector<std::string> started;

    bool ListExecutableNames(std::vector<std::string>& names) override;
    bool Start(const std::string& path) override;
};

}  // namespace kestrove::fakes

#include "tests/fakes/FakeMachine.h"

#include <algorithm>
#include <cctype>

namespace kestrove::fakes {

std::string FakeRegistry::Fold(const std::string& path) {
    std::string folded = path;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

void FakeRegistry::SetString(const std::string& key, const std::string& name,
                             const std::string& text) {
    SetRaw(key, name, platform::kRegSz, platform::RegistryStringData(text));
}

void FakeRegistry::SetRaw(const std::string& key, const std::string& name, std::uint32_t type,
                          std::vector<std::uint8_t> data) {
    keys[Fold(key)][name] = Value{type, std::move(data)};
}

void FakeRegistry::AddKey(const std::string& key) { keys[Fold(key)]; }

void FakeRegistry::Remove(const std::string& key, const std::string& name) {
    keys[Fold(key)].erase(name);
}

bool FakeRegistry::HasKey(const std::string& key) const { return keys.count(Fold(key)) != 0; }

const FakeRegistry::Value* FakeRegistry::Find(const std::string& key,
                                              const std::string& name) const {
    auto k = keys.find(Fold(key));
    if (k == keys.end()) return nullptr;
    auto v = k->second.find(name);
    return v == k->second.end() ? nullptr : &v->second;
}

std::int32_t FakeRegistry::OpenKey(const std::string& path, platform::RegistryAccess access,
                                   platform::RegistryKey& key) {
    const std::string folded = Fold(path);
    for (const std::string& blocked : unopenable) {
        if (Fold(blocked) == folded) return platform::kErrorAccessDenied;
    }
    if (access == platform::RegistryAccess::All) {
        for (const std::string& blocked : readOnly) {
            if (Fold(blocked) == folded) return platform::kErrorAccessDenied;
        }
    }
    if (keys.count(folded) == 0) return platform::kErrorFileNotFound;
    key = nextHandle++;
    handles[key] = path;
    ++openKeys;
    return platform::kErrorSuccess;
}

std::int32_t FakeRegistry::CreateKey(const std::string& path, platform::RegistryKey& key) {
    if (createFails) return platform::kErrorAccessDenied;
    keys[Fold(path)];
    key = nextHandle++;
    handles[key] = path;
    ++openKeys;
    return platform::kErrorSuccess;
}

std::int32_t FakeRegistry::QueryValue(platform::RegistryKey key, const std::string& name,
                                      std::size_t capacity, std::vector<std::uint8_t>& data) {
    const auto& values = keys.at(Fold(handles.at(key)));
    auto v = values.find(name);
    if (v == values.end()) return platform::kErrorFileNotFound;
    if (v->second.data.size() > capacity) return platform::kErrorMoreData;
    data = v->second.data;
    return platform::kErrorSuccess;
}

std::int32_t FakeRegistry::SetValue(platform::RegistryKey key, const std::string& name,
                                    std::uint32_t type, const std::vector<std::uint8_t>& data) {
    if (unwritableValues.count(name) != 0) return platform::kErrorAccessDenied;
    const std::string& path = handles.at(key);
    keys[Fold(path)][name] = Value{type, data};
    writes.push_back(Write{path, name, Value{type, data}});
    return platform::kErrorSuccess;
}

void FakeRegistry::CloseKey(platform::RegistryKey key) {
    if (handles.erase(key) != 0) --openKeys;
}

bool FakeProcesses::ListExecutableNames(std::vector<std::string>& names) {
    if (snapshotFails) return false;
    names = running;
    return true;
}

bool FakeProcesses::Start(const std::string& path) {
    started.push_back(path);
    return true;
}

}  // namespace kestrove::fakes

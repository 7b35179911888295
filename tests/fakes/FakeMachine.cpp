/*
 * Keeps a registry as a map from lower-cased key path to named values, hands out numbered handles
 * through ScopedKey, and lets tests inject failures by key path or value name. Tests seed keys
 * with SetString, SetRaw and AddKey; the code under test then opens or creates keys and reads or
 * writes through the handle, and each successful SetValue is also appended to writes. CloseKey
 * drops a handle and lowers openKeys. The process fake answers snapshots from running and records
 * every Start.
 */
#include "tests/fakes/FakeMachine.h"

#include <algorithm>
#include <cctype>

namespace kestrove::fakes {

// Lower-cases byte by byte; the unsigned char cast keeps tolower defined for bytes above 127. Only
// key paths are folded, so value names still match by exact case.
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
    // Overwrites any value of that name, creating the key if it is absent.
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

platform::RegistryResult FakeRegistry::OpenKey(const std::string& path,
                                               platform::RegistryAccess access,
                                               platform::ScopedKey& key) {
    // The out key is closed first, so a failed open leaves it closed rather than holding an
    // earlier handle.
    key.Close();
    const std::string folded = Fold(path);
    // unopenable is checked before readOnly and for any access, so a path in both answers Denied
    // even for read access.
    for (const std::string& blocked : unopenable) {
        if (Fold(blocked) == folded) return platform::RegistryResult::Denied;
    }
    if (access == platform::RegistryAccess::All) {
        for (const std::string& blocked : readOnly) {
            if (Fold(blocked) == folded) return platform::RegistryResult::Denied;
        }
    }
    // Only an existing key opens; unlike CreateKey, opening never creates one.
    if (keys.count(folded) == 0) return platform::RegistryResult::NotFound;
    // The handle maps to the path as the caller spelled it, which PathOf returns and writes
    // records; handles count up from 0x100 and are not reused.
    handles[nextHandle] = path;
    ++openKeys;
    key = platform::ScopedKey(*this, nextHandle++);
    return platform::RegistryResult::Ok;
}

platform::RegistryResult FakeRegistry::CreateKey(const std::string& path,
                                                 platform::ScopedKey& key) {
    key.Close();
    // A failing create leaves no key behind; otherwise an existing key keeps its values.
    if (createFails) return platform::RegistryResult::Denied;
    keys[Fold(path)];
    handles[nextHandle] = path;
    ++openKeys;
    key = platform::ScopedKey(*this, nextHandle++);
    return platform::RegistryResult::Ok;
}

const std::string& FakeRegistry::PathOf(const platform::ScopedKey& key) const {
    // A key that is not open here is a bug in the caller; at() makes the test fail loudly.
    return handles.at(key.Handle());
}

platform::RegistryResult FakeRegistry::QueryValue(const platform::ScopedKey& key,
                                                  const std::string& name, std::size_t capacity,
                                                  platform::RegistryValue& value) {
    const auto& values = keys.at(Fold(PathOf(key)));
    auto v = values.find(name);
    if (v == values.end()) return platform::RegistryResult::NotFound;
    // Too small a buffer leaves value untouched: a 10-byte value with capacity 8 answers TooLarge.
    if (v->second.data.size() > capacity) return platform::RegistryResult::TooLarge;
    value.type = v->second.type;
    value.data = v->second.data;
    return platform::RegistryResult::Ok;
}

platform::RegistryResult FakeRegistry::SetValue(const platform::ScopedKey& key,
                                                const std::string& name, std::uint32_t type,
                                                const std::vector<std::uint8_t>& data) {
    const std::string& path = PathOf(key);
    // unwritableValues matches the value name under any key, and a denied write is not added to
    // writes.
    if (unwritableValues.count(name) != 0) return platform::RegistryResult::Denied;
    keys[Fold(path)][name] = Value{type, data};
    writes.push_back(Write{path, name, Value{type, data}});
    return platform::RegistryResult::Ok;
}

void FakeRegistry::CloseKey(platform::RegistryHandle handle) {
    // Only a handle still open lowers openKeys, so closing one twice counts once.
    if (handles.erase(handle) != 0) --openKeys;
}

bool FakeProcesses::ListExecutableNames(std::vector<std::string>& names) {
    if (snapshotFails) return false;
    // names is replaced, not appended to.
    names = running;
    return true;
}

bool FakeProcesses::Start(const std::string& path) {
    // The path is recorded even when startFails makes Start answer false.
    started.push_back(path);
    return !startFails;
}

}  // namespace kestrove::fakes

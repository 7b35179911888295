/*
 * Reads and writes registry string data through the Registry interface. Both readers query into a
 * kMaxPath-byte buffer and cut the bytes at the first zero with RegistryText. ReadRegistryString
 * also rejects types other than REG_SZ and REG_EXPAND_SZ, while ReadRegistryText takes any type.
 * RegistryStringData builds the bytes to write, ending in the zero the readers cut at.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <utility>

#include "common/Path.h"

namespace kestrove::platform {

void CloseRegistryKey::operator()(Registry& registry, RegistryHandle handle) const {
    registry.CloseKey(handle);
}

std::string RegistryText(const std::vector<std::uint8_t>& data) {
    // Bytes 'a', 'b', 0, 'c' give "ab"; with no zero byte the whole vector becomes the text.
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    return std::string(data.begin(), end);
}

std::optional<std::string> ReadRegistryText(Registry& registry, const ScopedKey& key,
                                            const std::string& name) {
    RegistryValue value;
    if (registry.QueryValue(key, name, common::kMaxPath, value) != RegistryResult::Ok) {
        return std::nullopt;
    }
    return RegistryText(value.data);
}

bool IsStringType(std::uint32_t type) { return type == kRegSz || type == kRegExpandSz; }

std::optional<std::string> ReadRegistryString(Registry& registry, const ScopedKey& key,
                                              const std::string& name) {
    RegistryValue value;
    if (registry.QueryValue(key, name, common::kMaxPath, value) != RegistryResult::Ok ||
        !IsStringType(value.type)) {
        return std::nullopt;
    }
    return RegistryText(value.data);
}

std::vector<std::uint8_t> RegistryStringData(const std::string& text) {
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

}  // namespace kestrove::platform

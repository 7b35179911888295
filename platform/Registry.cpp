#include "platform/Registry.h"

#include <algorithm>

namespace kestrove::platform {

std::string RegistryText(const std::vector<std::uint8_t>& data) {
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    return std::string(data.begin(), end);
}

std::optional<std::string> ReadRegistryText(Registry& registry, RegistryKey key,
                                            const std::string& name) {
    std::vector<std::uint8_t> data;
    if (registry.QueryValue(key, name, kRegistryReadSize, data) != kErrorSuccess) {
        return std::nullopt;
    }
    return RegistryText(data);
}

std::vector<std::uint8_t> RegistryStringData(const std::string& text) {
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

}  // namespace kestrove::platform

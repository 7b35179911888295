/*
 * Implements the registry interface below HKEY_LOCAL_MACHINE, mapping each Win32 status through
 * NamedRegistryResult into the tool's few RegistryResult values. Keys are held in ScopedKey
 * objects: OpenKey and CreateKey first close whatever the given key held, and on success bind a
 * new ScopedKey to this registry and the handle. CloseKey is the one place a handle is handed back
 * to RegCloseKey.
 */
#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <algorithm>

namespace kestrove::platform {

namespace {
HKEY AsKey(const ScopedKey& key) { return reinterpret_cast<HKEY>(key.Handle()); }
}  // namespace

// File and path not found both become NotFound; any code not listed becomes Failed.
RegistryResult NamedRegistryResult(long status) {
    switch (status) {
        case ERROR_SUCCESS:
            return RegistryResult::Ok;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return RegistryResult::NotFound;
        case ERROR_ACCESS_DENIED:
            return RegistryResult::Denied;
        case ERROR_MORE_DATA:
            return RegistryResult::TooLarge;
        default:
            return RegistryResult::Failed;
    }
}

RegistryResult Win32Registry::OpenKey(const std::string& path, RegistryAccess access,
                                      ScopedKey& key) {
    // Closed before the attempt, so a failed open leaves `key` closed rather than still holding
    // its old handle.
    key.Close();
    HKEY opened = nullptr;
    const REGSAM sam = access == RegistryAccess::Query ? KEY_QUERY_VALUE : KEY_ALL_ACCESS;
    const RegistryResult result =
        NamedRegistryResult(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, sam, &opened));
    if (result == RegistryResult::Ok)
        key = ScopedKey(*this, reinterpret_cast<RegistryHandle>(opened));
    return result;
}

RegistryResult Win32Registry::CreateKey(const std::string& path, ScopedKey& key) {
    key.Close();
    HKEY created = nullptr;
    DWORD disposition = 0;
    const RegistryResult result = NamedRegistryResult(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &created, &disposition));
    if (result == RegistryResult::Ok) {
        key = ScopedKey(*this, reinterpret_cast<RegistryHandle>(created));
    }
    return result;
}

RegistryResult Win32Registry::QueryValue(const ScopedKey& key, const std::string& name,
                                         std::size_t capacity, RegistryValue& value) {
    // A closed key fails here without calling the system.
    if (!key.IsOpen()) return RegistryResult::Failed;
    std::vector<std::uint8_t> buffer(capacity, 0);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(capacity);
    const RegistryResult result = NamedRegistryResult(
        RegQueryValueExA(AsKey(key), name.c_str(), nullptr, &type, buffer.data(), &size));
    if (result != RegistryResult::Ok) return result;
    // A value larger than `capacity` never gets here: ERROR_MORE_DATA has already returned
    // TooLarge. For example, a REG_DWORD read with capacity 4 gives 4 bytes of data and that type.
    buffer.resize(std::min<std::size_t>(size, capacity));
    value.type = type;
    value.data = std::move(buffer);
    return RegistryResult::Ok;
}

RegistryResult Win32Registry::SetValue(const ScopedKey& key, const std::string& name,
                                       std::uint32_t type, const std::vector<std::uint8_t>& data) {
    if (!key.IsOpen()) return RegistryResult::Failed;
    // Only an open key reaches the system; the status is mapped the same way as for the other
    // calls.
    return NamedRegistryResult(RegSetValueExA(AsKey(key), name.c_str(), 0, type, data.data(),
                                              static_cast<DWORD>(data.size())));
}

void Win32Registry::CloseKey(RegistryHandle handle) { RegCloseKey(reinterpret_cast<HKEY>(handle)); }

}  // namespace kestrove::platform

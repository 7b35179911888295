#pragma once
// The machine-wide registry (HKEY_LOCAL_MACHINE), as the runtime check, the repair and the
// language selection use it. Key paths are relative to HKEY_LOCAL_MACHINE. Results are Win32
// status codes: 0 is success.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrove::platform {

using RegistryKey = std::uintptr_t;

enum class RegistryAccess {
    Query,  // KEY_QUERY_VALUE
    All,    // KEY_ALL_ACCESS
};

inline constexpr std::uint32_t kRegSz = 1;      // REG_SZ
inline constexpr std::uint32_t kRegBinary = 3;  // REG_BINARY
inline constexpr std::uint32_t kRegDword = 4;   // REG_DWORD

// Values are read into buffers of this many bytes; a larger value does not read.
inline constexpr std::size_t kRegistryReadSize = 260;

inline constexpr std::int32_t kErrorSuccess = 0;
inline constexpr std::int32_t kErrorFileNotFound = 2;
inline constexpr std::int32_t kErrorAccessDenied = 5;
inline constexpr std::int32_t kErrorMoreData = 234;

class Registry {
  public:
    virtual ~Registry() = default;
    // RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access).
    virtual std::int32_t OpenKey(const std::string& path, RegistryAccess access,
                                 RegistryKey& key) = 0;
    // RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, non-volatile, KEY_ALL_ACCESS, no class,
    // default security).
    virtual std::int32_t CreateKey(const std::string& path, RegistryKey& key) = 0;
    // RegQueryValueExA into a buffer of `capacity` bytes. On success `data` holds exactly the
    // bytes the call reported; a value larger than the buffer fails (ERROR_MORE_DATA).
    virtual std::int32_t QueryValue(RegistryKey key, const std::string& name, std::size_t capacity,
                                    std::vector<std::uint8_t>& data) = 0;
    // RegSetValueExA(key, name, 0, type, data, size).
    virtual std::int32_t SetValue(RegistryKey key, const std::string& name, std::uint32_t type,
                                  const std::vector<std::uint8_t>& data) = 0;
    virtual void CloseKey(RegistryKey key) = 0;
};

// The registry of this machine. The program links the Win32 one.
Registry& ProcessRegistry();

// The text of string data read into a zero-filled buffer: up to the first zero byte, or all
// of it when another writer left no terminator. Never reads beyond `data`.
std::string RegistryText(const std::vector<std::uint8_t>& data);

// A value read as text whatever its type (see RegistryText), or nothing when it cannot be
// read or does not fit kRegistryReadSize bytes.
std::optional<std::string> ReadRegistryText(Registry& registry, RegistryKey key,
                                            const std::string& name);

// A REG_SZ value's bytes: the text and its terminating zero.
std::vector<std::uint8_t> RegistryStringData(const std::string& text);

}  // namespace kestrove::platform

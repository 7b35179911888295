#pragma once
// The machine-wide registry (HKEY_LOCAL_MACHINE), as the runtime check, the repair and the
// language selection use it. Key paths are relative to HKEY_LOCAL_MACHINE. Keys close
// themselves; results are named, never raw Win32 status codes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/OwnedHandle.h"

namespace kestrove::platform {

// What an implementation hands out for an open key; only it knows what the number means.
using RegistryHandle = std::uintptr_t;

enum class RegistryAccess {
    Query,  // KEY_QUERY_VALUE
    All,    // KEY_ALL_ACCESS
};

enum class RegistryResult {
    Ok,
    NotFound,  // no such key or value
    Denied,    // access refused
    TooLarge,  // the value does not fit the buffer it was read into
    Failed,    // any other failure
};

inline constexpr std::uint32_t kRegSz = 1;        // REG_SZ
inline constexpr std::uint32_t kRegExpandSz = 2;  // REG_EXPAND_SZ
inline constexpr std::uint32_t kRegBinary = 3;    // REG_BINARY
inline constexpr std::uint32_t kRegDword = 4;     // REG_DWORD
inline constexpr std::uint32_t kRegMultiSz = 7;   // REG_MULTI_SZ

struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;  // exactly the bytes the registry reported
    bool operator==(const RegistryValue&) const = default;
};

class Registry;

// Closes a key through the registry that opened it.
struct CloseRegistryKey {
    void operator()(Registry& registry, RegistryHandle handle) const;
};

// An open key that closes itself when it goes out of scope. Empty until an open or create
// succeeds.
class ScopedKey : public common::OwnedHandle<Registry, RegistryHandle, CloseRegistryKey> {
  public:
    using OwnedHandle::OwnedHandle;

    bool IsOpen() const { return Holds(); }
    RegistryHandle Handle() const { return Get(); }
    void Close() { Reset(); }
};

class Registry {
  public:
    virtual ~Registry() = default;
    // RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access). `key` is replaced (the key it held
    // is closed first) and holds the new key on Ok.
    virtual RegistryResult OpenKey(const std::string& path, RegistryAccess access,
                                   ScopedKey& key) = 0;
    // RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, non-volatile, KEY_ALL_ACCESS, no class,
    // default security), with `key` as in OpenKey.
    virtual RegistryResult CreateKey(const std::string& path, ScopedKey& key) = 0;
    // RegQueryValueExA into a buffer of `capacity` bytes. On Ok `value` holds the type and
    // exactly the bytes the call reported; a value larger than the buffer is TooLarge.
    virtual RegistryResult QueryValue(const ScopedKey& key, const std::string& name,
                                      std::size_t capacity, RegistryValue& value) = 0;
    // RegSetValueExA(key, name, 0, type, data, size).
    virtual RegistryResult SetValue(const ScopedKey& key, const std::string& name,
                                    std::uint32_t type, const std::vector<std::uint8_t>& data) = 0;

  protected:
    friend struct CloseRegistryKey;
    // RegCloseKey; only a ScopedKey calls it, exactly once per open key.
    virtual void CloseKey(RegistryHandle handle) = 0;
};

// The text of string data read into a zero-filled buffer: up to the first zero byte, or all
// of it when another writer left no terminator. Never reads beyond `data`.
std::string RegistryText(const std::vector<std::uint8_t>& data);

// A value read as text whatever its type (see RegistryText), or nothing when it cannot be
// read or does not fit a kMaxPath buffer.
std::optional<std::string> ReadRegistryText(Registry& registry, const ScopedKey& key,
                                            const std::string& name);

// REG_SZ or REG_EXPAND_SZ. Windows reads a logon command or a CSP's image path only from these,
// so a value of any other type names no file, whatever its bytes spell.
bool IsStringType(std::uint32_t type);

// A value read as text (see RegistryText) when it is of a string type (IsStringType), or
// nothing when it is not, cannot be read, or does not fit a kMaxPath buffer.
std::optional<std::string> ReadRegistryString(Registry& registry, const ScopedKey& key,
                                              const std::string& name);

// A REG_SZ value's bytes: the text and its terminating zero.
std::vector<std::uint8_t> RegistryStringData(const std::string& text);

}  // namespace kestrove::platform

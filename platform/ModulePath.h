#pragma once
// Turning what GetModuleFileNameA left in a fixed buffer into a path we can trust.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrove::platform {

// `buffer` holds `capacity` bytes; `returned` is the call's result. Older Windows fills the
// whole buffer without a terminator when the path is too long, newer Windows cuts it and
// returns the capacity. Either way the path is not whole, so nothing is returned then; a
// failed call (0) gives nothing too. Never reads past `capacity` bytes.
std::optional<std::string> WholeModulePath(const char* buffer, std::size_t capacity,
                                           std::uint32_t returned);

}  // namespace kestrove::platform

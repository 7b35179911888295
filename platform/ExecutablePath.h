#pragma once
// Turning what GetModuleFileName (ANSI or wide) left in a fixed buffer into the running
// executable's path, when it can be trusted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrove::platform {

// `buffer` holds `capacity` characters; `returned` is the call's result. Older Windows fills
// the whole buffer without a terminator when the path is too long, newer Windows cuts it and
// returns the capacity. Either way the path is not whole, so nothing is returned then; a
// failed call (0) gives nothing too, and so does a count that disagrees with the terminator
// actually in the buffer. Never reads past `capacity` characters.
template <typename Char>
std::optional<std::basic_string<Char>> WholeExecutablePath(const Char* buffer, std::size_t capacity,
                                                           std::uint32_t returned) {
    if (buffer == nullptr || capacity == 0 || returned == 0 || returned >= capacity) {
        return std::nullopt;
    }
    std::size_t length = 0;
    while (length < capacity && buffer[length] != Char{}) ++length;
    if (length != returned) return std::nullopt;
    return std::basic_string<Char>(buffer, returned);
}

}  // namespace kestrove::platform

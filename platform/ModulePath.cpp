#include "platform/ModulePath.h"

#include <cstring>

namespace kestrove::platform {

std::optional<std::string> WholeModulePath(const char* buffer, std::size_t capacity,
                                           std::uint32_t returned) {
    if (buffer == nullptr || capacity == 0 || returned == 0 || returned >= capacity) {
        return std::nullopt;
    }
    // The count must agree with the terminator actually in the buffer; a mismatch means the
    // buffer cannot be trusted.
    const void* end = std::memchr(buffer, '\0', capacity);
    if (end == nullptr || static_cast<const char*>(end) - buffer != static_cast<long>(returned)) {
        return std::nullopt;
    }
    return std::string(buffer, returned);
}

}  // namespace kestrove::platform

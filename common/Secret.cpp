#include "common/Secret.h"

namespace kestrove::common {

void WipeBytes(void* data, std::size_t size) {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

void Secret::Assign(std::string_view value) {
    Wipe();
    // Within the reserved room the string never reallocates, so no copy is left behind.
    text.assign(value.substr(0, kCapacity));
}

void Secret::Wipe() {
    WipeBytes(text.data(), text.capacity());
    text.clear();
}

}  // namespace kestrove::common

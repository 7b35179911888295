#include "i18n/TextArena.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace kestrove::i18n {

namespace {
// The first block; each later one is half as large again as the one before, up to a largest
// size, so a large file takes few blocks and leaves little of them empty.
constexpr std::size_t kFirstBlock = 1024;
constexpr std::size_t kLargestBlock = 16 * 1024 * 1024;
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(void*)
                                    ? alignof(std::max_align_t)
                                    : sizeof(void*);
}  // namespace

void* TextArena::Allocate(std::size_t bytes, std::size_t alignment) {
    std::size_t padding =
        (alignment - reinterpret_cast<std::uintptr_t>(next) % alignment) % alignment;
    if (next == nullptr || padding > left || bytes > left - padding) {
        const std::size_t wanted = std::max(growth, kFirstBlock);
        if (bytes > std::numeric_limits<std::size_t>::max() - kHeader - alignment) {
            throw std::bad_alloc();
        }
        const std::size_t size = std::max(wanted, kHeader + bytes + alignment);
        auto* block = static_cast<Block*>(::operator new(size));
        block->previous = last;
        last = block;
        next = reinterpret_cast<char*>(block) + kHeader;
        left = size - kHeader;
        growth = std::min(wanted + wanted / 2, kLargestBlock);
        padding = (alignment - reinterpret_cast<std::uintptr_t>(next) % alignment) % alignment;
    }
    void* result = next + padding;
    next += padding + bytes;
    left -= padding + bytes;
    return result;
}

void TextArena::Release() {
    while (last != nullptr) {
        Block* previous = last->previous;
        ::operator delete(last);
        last = previous;
    }
    next = nullptr;
    left = 0;
    growth = 0;
}

}  // namespace kestrove::i18n

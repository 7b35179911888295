#pragma once
// Memory for a language file's keys and values: taken in large blocks, handed out front to
// back, given back only all at once. A file with a million entries then costs its map nodes
// and texts, without a heap block's bookkeeping for each of them.
//
// (std::pmr's monotonic_buffer_resource does the same, but its library object brings thread
// locks, pool resources and system_error into the program with it, some 25 KB of it.)

#include <cstddef>
#include <memory>
#include <string>

namespace kestrove::i18n {

class TextArena {
  public:
    TextArena() = default;
    ~TextArena() { Release(); }
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // `bytes` at a multiple of `alignment` (a power of two no larger than a max_align_t's).
    // Throws std::bad_alloc when memory runs out, as operator new does.
    void* Allocate(std::size_t bytes, std::size_t alignment);
    // Gives every block back. What was handed out must no longer be used.
    void Release();

  private:
    struct Block {
        Block* previous;
    };
    Block* last = nullptr;
    char* next = nullptr;    // the first free byte of the last block
    std::size_t left = 0;    // free bytes from `next` to the end of the last block
    std::size_t growth = 0;  // the size of the next block, which grows with every block
};

// An allocator for the standard containers that takes its memory from an arena and never
// gives single pieces back. Without an arena it uses the heap like std::allocator, so a
// section can also be built by hand.
template <typename T>
class ArenaAllocator {
  public:
    using value_type = T;

    ArenaAllocator() noexcept = default;
    explicit ArenaAllocator(TextArena* arena) noexcept : arena(arena) {}
    template <typename U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept : arena(other.arena) {}

    T* allocate(std::size_t n) {
        if (arena == nullptr) return std::allocator<T>().allocate(n);
        return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (arena == nullptr) std::allocator<T>().deallocate(p, n);
    }

    template <typename U>
    bool operator==(const ArenaAllocator<U>& other) const noexcept {
        return arena == other.arena;
    }

    TextArena* arena = nullptr;
};

// Text kept in an arena.
using ArenaText = std::basic_string<char, std::char_traits<char>, ArenaAllocator<char>>;

}  // namespace kestrove::i18n

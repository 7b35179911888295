// The language file's arena: every piece aligned as asked, no two pieces sharing a byte, pieces
// larger than any block, and the arena usable again after it gave everything back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "i18n/TextArena.h"

namespace kestrove::i18n {
namespace {

TEST(TextArena, PiecesAreAlignedAndApart) {
    // Odd sizes that leave the next piece misaligned, each alignment a container asks for,
    // pieces that just fit or just miss the rest of a block, and pieces larger than any block.
    const std::pair<std::size_t, std::size_t> kPieces[] = {
        {1, 1},        {3, 8}, {5, 4},         {7, 8},    {24, 16},  {1, 2},
        {13, 8},       {0, 1}, {900, 4},       {1023, 1}, {4096, 8}, {1, 16},
        {17 << 20, 8}, {5, 4}, {64 << 10, 16}, {1, 1},    {2000, 8},
    };
    TextArena arena;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<unsigned char*, std::size_t>> pieces;
        unsigned char mark = 1;
        for (const auto& [size, alignment] : kPieces) {
            auto* piece = static_cast<unsigned char*>(arena.Allocate(size, alignment));
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece) % alignment, 0u)
                << size << " bytes at " << alignment;
            std::memset(piece, mark++, size);
            pieces.emplace_back(piece, size);
        }
        // Every piece still holds its own mark: none was written over by a later one.
        mark = 1;
        for (const auto& [piece, size] : pieces) {
            for (std::size_t i = 0; i < size; i += 997) ASSERT_EQ(piece[i], mark) << i;
            if (size > 0) {
                ASSERT_EQ(piece[size - 1], mark);
            }
            ++mark;
        }
        arena.Release();
    }
}

}  // namespace
}  // namespace kestrove::i18n

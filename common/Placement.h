#pragma once
// Where a small window goes when it is centred over another one: over the other's middle, but
// pushed back inside the usable part of the screen, so that none of it is cut off when the
// window under it hangs over an edge.

#include <cstdint>

namespace kestrove::common {

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Position&) const = default;
};

// The top-left corner of a `width` by `height` window centred over `under` (halves rounded
// towards the top left) and then moved the least distance that puts it inside `area`; a
// window larger than `area` keeps its top-left edge inside.
Position CenteredOver(const Rect& under, std::int32_t width, std::int32_t height, const Rect& area);

}  // namespace kestrove::common

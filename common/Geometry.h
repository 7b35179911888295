#pragma once
// Screen geometry in the portable core, in pixels, as Windows measures it.

#include <cstdint>

namespace kestrove::common {

// Edges as Windows rectangles have them: right and bottom are one past the last pixel.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

}  // namespace kestrove::common

#include "common/Placement.h"

#include <algorithm>

namespace kestrove::common {

namespace {

// The start of a span of `size` centred over [from, to) and kept inside [low, high).
std::int32_t Centre(std::int64_t from, std::int64_t to, std::int64_t size, std::int64_t low,
                    std::int64_t high) {
    // Widened: screen coordinates of far-apart monitors must not overflow on the way.
    std::int64_t start = from + (to - from - size) / 2;
    if ((to - from - size) % 2 < 0) --start;  // halves round towards the top left
    start = std::min(start, high - size);
    start = std::max(start, low);
    return static_cast<std::int32_t>(start);
}

}  // namespace

Point CenteredOver(const Rect& under, std::int32_t width, std::int32_t height, const Rect& area) {
    return Point{Centre(under.left, under.right, width, area.left, area.right),
                 Centre(under.top, under.bottom, height, area.top, area.bottom)};
}

}  // namespace kestrove::common

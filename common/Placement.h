#pragma once
// Where a small window goes when it is centred over another one: over the other's middle, but
// pushed back inside the usable part of the screen, so that none of it is cut off when the
// window under it hangs over an edge.

#include <cstdint>

#include "common/Geometry.h"

namespace kestrove::common {

// The top-left corner of a `width` by `height` window centred over `under` (halves rounded
// towards the top left) and then moved the least distance that puts it inside `area`; a
// window larger than `area` keeps its top-left edge inside.
Point CenteredOver(const Rect& under, std::int32_t width, std::int32_t height, const Rect& area);

}  // namespace kestrove::common

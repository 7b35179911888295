#pragma once
// The label's drawing decisions that need no window: how its text is laid out from the
// static's style, and how a horizontal gradient is cut into solid strips. The Win32 label
// draws exactly what these return, so they are tested here without a screen.

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/Geometry.h"

namespace kestrove::controls {

// A colour as Windows keeps it: 0x00BBGGRR.
using Colour = std::uint32_t;

using common::Rect;

// The DrawText flags and static styles involved, with Windows' values, so the shell can pass
// the format straight on (the Win32 side checks these against <windows.h>).
inline constexpr std::uint32_t kDtCenter = 0x1;
inline constexpr std::uint32_t kDtRight = 0x2;
inline constexpr std::uint32_t kDtVCenter = 0x4;
inline constexpr std::uint32_t kDtWordBreak = 0x10;
inline constexpr std::uint32_t kDtSingleLine = 0x20;
inline constexpr std::uint32_t kDtExpandTabs = 0x40;

inline constexpr std::uint32_t kSsTypeMask = 0x1F;
inline constexpr std::uint32_t kSsCenter = 0x1;
inline constexpr std::uint32_t kSsRight = 0x2;
inline constexpr std::uint32_t kSsLeftNoWordWrap = 0xC;
inline constexpr std::uint32_t kSsCenterImage = 0x200;

// The DrawText format for `text` in a static of window style `style`. The alignment type
// picks left, centred or right with word wrap (left without wrap for SS_LEFTNOWORDWRAP); a
// tab in the text adds tab expansion. SS_CENTERIMAGE overrides both: a one-line text is
// centred both ways on a single line, a text with "\r\n" is only centred horizontally.
std::uint32_t LabelTextFormat(std::uint32_t style, std::string_view text);

// One solid strip of a gradient: fill `rect` with `colour`.
struct GradientStrip {
    Rect rect;
    Colour colour = 0;
    friend bool operator==(const GradientStrip&, const GradientStrip&) = default;
};

inline constexpr int kMaxGradientSteps = 100;

// Cuts the horizontal gradient from `from` (left) to `to` (right) over `area` into
// min(maxSteps, width) strips, left to right; the divisor is that count, at least 1. Each
// channel runs in 8.8 fixed point from from × 256 by ((to − from) × 256) / divisor, truncated
// towards zero, so the last strip stops short of `to` by up to one step. Strips are
// width / divisor wide and the last one reaches the right edge. Each rect reaches one pixel
// past its strip's right edge, into the next strip, which is drawn over it, so that no column
// is ever left between two strips. An area without width gives no strips.
std::vector<GradientStrip> GradientStrips(Colour from, Colour to, const Rect& area,
                                          int maxSteps = kMaxGradientSteps);

// The character height (negative: without internal leading) of a font of `points` points on
// a device of `dotsPerInch` logical pixels per inch, as a point-size font is made: from
// tenths of a point, truncated.
int PointSizeToHeight(int points, int dotsPerInch);

}  // namespace kestrove::controls

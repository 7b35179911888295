#pragma once
// Making room for a text that does not fit its control, without touching fonts, texts or
// dialog units: the control grows by exactly what the text lacks, whatever lies wholly beyond
// it moves on by as much, and the window grows with it. Decided here, on rectangles in the
// window's client coordinates, so that the rule is tested without a screen.

#include <cstdint>
#include <vector>

#include "common/Geometry.h"

namespace kestrove::controls {

// Which way a text needs room: a word-wrapping text needs more lines (it grows down), a
// one-line text (a button, a static that does not wrap) needs more width (it grows right).
enum class GrowthAxis { Down, Right };

// What a window must do so that a text needing `needed` pixels fits a control offering
// `available`, when the window may grow by at most `room` pixels along that axis: grow by
// `grow` (0 when it fits), and, when even that is not enough, let the text scroll.
struct Growth {
    std::int32_t grow = 0;
    bool scroll = false;
    bool operator==(const Growth&) const = default;
};
Growth PlanGrowth(std::int32_t needed, std::int32_t available, std::int32_t room);

// `children` after child `grown` grows by `by` along `axis`. Growing down: every other child
// whose top lies at or below the grown child's old bottom moves down by `by`; one beside it
// (an icon) stays. Growing right: every other child that starts at or right of the grown
// child's old right edge and shares a row with it moves right by `by`.
std::vector<common::Rect> GrowChild(std::vector<common::Rect> children, std::size_t grown,
                                    GrowthAxis axis, std::int32_t by);

}  // namespace kestrove::controls

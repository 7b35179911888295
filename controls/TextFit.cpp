/*
 * Two pure steps that FitTexts uses in turn for each control. PlanGrowth decides how far a control
 * grows within the room the window has left. GrowChild applies that growth to every child's
 * rectangle. FitTexts takes what earlier controls already used off the room before each call.
 */
#include "controls/TextFit.h"

#include <algorithm>

namespace kestrove::controls {

Growth PlanGrowth(std::int32_t needed, std::int32_t available, std::int32_t room) {
    if (needed <= available) return {};
    const std::int32_t lacking = needed - available;
    // A negative room counts as none. For example, needed 120 and available 80 lack 40: with room
    // 50 that gives {40, false}, with room 30 it gives {30, true}.
    const std::int32_t allowed = std::max<std::int32_t>(room, 0);
    if (lacking <= allowed) return {lacking, false};
    return {allowed, true};
}

std::vector<common::Rect> GrowChild(std::vector<common::Rect> children, std::size_t grown,
                                    GrowthAxis axis, std::int32_t by) {
    // An index out of range or a growth of zero or less returns the rectangles unchanged.
    if (grown >= children.size() || by <= 0) return children;
    // The old edges are kept because the grown child's rectangle changes inside the loop, while
    // every other child is compared against where it stood before.
    const common::Rect old = children[grown];
    for (std::size_t i = 0; i < children.size(); ++i) {
        common::Rect& child = children[i];
        if (i == grown) {
            (axis == GrowthAxis::Down ? child.bottom : child.right) += by;
            continue;
        }
        // Growing down moves every child starting at or below the old bottom, wherever it lies
        // across.
        if (axis == GrowthAxis::Down && child.top >= old.bottom) {
            child.top += by;
            child.bottom += by;
        }
        // A child shares a row when it overlaps the grown child's old vertical span; only growth
        // to the right uses this.
        const bool sameRow = child.top < old.bottom && child.bottom > old.top;
        if (axis == GrowthAxis::Right && sameRow && child.left >= old.right) {
            child.left += by;
            child.right += by;
        }
    }
    return children;
}

}  // namespace kestrove::controls

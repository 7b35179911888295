/*
 * Pure computations for drawing the label, with no shared state. LabelTextFormat maps a static's
 * style bits and its text to DrawText flags. GradientStrips cuts a horizontal gradient into solid
 * rectangles, stepping each colour channel in fixed point. PointSizeToHeight turns a point size
 * into a negative font height.
 */
#include "controls/LabelLayout.h"

#include <algorithm>
#include <cstdlib>

namespace kestrove::controls {

std::uint32_t LabelTextFormat(std::uint32_t style, std::string_view text) {
    // Returning here means SS_CENTERIMAGE overrides the alignment type, and no tab expansion is
    // added in this branch.
    if ((style & kSsCenterImage) != 0) {
        // Vertical centring needs a single line; a text that asks for several lines keeps
        // its breaks and is only centred across.
        return text.find("\r\n") != std::string_view::npos ? kDtCenter
                                                           : kDtCenter | kDtVCenter | kDtSingleLine;
    }
    // SS_LEFT (0) and any type not listed below, SS_SIMPLE for one, stay left-aligned with word
    // break.
    std::uint32_t format = kDtWordBreak;
    switch (style & kSsTypeMask) {
        case kSsCenter:
            format = kDtCenter | kDtWordBreak;
            break;
        case kSsRight:
            format = kDtRight | kDtWordBreak;
            break;
        case kSsLeftNoWordWrap:
            format = 0;
            break;
        default:
            break;
    }
    // This is added for every non-centre-image style, so SS_LEFTNOWORDWRAP with a tab gives
    // kDtExpandTabs alone.
    if (text.find('\t') != std::string_view::npos) format |= kDtExpandTabs;
    return format;
}

namespace {

// The byte at `shift`: 0 is red, 8 green and 16 blue.
int Channel(Colour colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

}  // namespace

std::vector<GradientStrip> GradientStrips(Colour from, Colour to, const Rect& area, int maxSteps) {
    const int width = area.right - area.left;
    // Capping at the width keeps every strip at least one pixel wide. For example, width 250 with
    // 100 steps gives 99 strips 2 px wide, and the last runs from area.left + 198 to area.right,
    // 52 px.
    const int steps = std::min(maxSteps, width);
    std::vector<GradientStrip> strips;
    if (steps <= 0) return strips;
    const int divisor = steps > 1 ? steps : 1;

    constexpr int kShifts[3] = {0, 8, 16};  // red, green, blue
    int value[3];
    int step[3];
    for (int c = 0; c < 3; ++c) {
        const int start = Channel(from, kShifts[c]);
        // For example, red from 0 to 255 over 100 steps gives a step of 255 × 256 / 100 = 652. The
        // last strip then reaches 99 × 652 = 64548, whose upper byte (64548 / 256) is 252, not
        // 255.
        value[c] = start * 256;
        // C++ division truncates towards zero, for falling channels too.
        step[c] = (Channel(to, kShifts[c]) - start) * 256 / divisor;
    }

    const int stripWidth = width / divisor;
    strips.reserve(static_cast<std::size_t>(steps));
    int left = area.left;
    for (int i = 0; i < steps; ++i) {
        const int right = i == steps - 1 ? area.right : left + stripWidth;
        Colour colour = 0;
        for (int c = 0; c < 3; ++c) {
            // The mask keeps each channel within one byte of the packed colour.
            colour |= static_cast<Colour>((value[c] / 256) & 0xFF) << kShifts[c];
            value[c] += step[c];
        }
        strips.push_back({{left, area.top, right + 1, area.bottom}, colour});
        left = right;
    }
    return strips;
}

// For example, 9 points at 96 dpi gives 96 × 9 × 10 / 720 = 12, so the height is −12; at 120 dpi
// it is −15.
int PointSizeToHeight(int points, int dotsPerInch) {
    // Tenths of a point over 720 tenths to the inch.
    return -std::abs(dotsPerInch * points * 10 / 720);
}

}  // namespace kestrove::controls

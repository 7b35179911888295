// The label's layout decisions: the DrawText format from a static's style and text, the
// strips of its gradient background, and the height of a point-size font.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "controls/LabelLayout.h"

namespace kestrove::controls {
namespace {

TEST(LabelTextFormat, FollowsTheStaticsAlignmentTabsAndCentredImageStyle) {
    struct Case {
        std::uint32_t style;
        const char* text;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0x0, "plain", 0x10},    // SS_LEFT wraps
        {0x1, "plain", 0x11},    // SS_CENTER
        {0x2, "plain", 0x12},    // SS_RIGHT
        {0xC, "plain", 0x0},     // SS_LEFTNOWORDWRAP: one line per line break
        {0xB, "plain", 0x10},    // SS_SIMPLE and every other type wrap on the left
        {0x12, "plain", 0x10},   // SS_ETCHEDFRAME: all five type bits count, not two
        {0x101, "plain", 0x11},  // SS_NOTIFY and other flags leave the type alone
        {0x0, "a\r\nb", 0x10},   // line breaks matter only with SS_CENTERIMAGE
        {0x0, "a\tb", 0x50},     // a tab expands
        {0x2, "\t", 0x52},
        {0xC, "a\tb", 0x40},
        {0x200, "one line", 0x25},  // SS_CENTERIMAGE: centred both ways on one line
        {0x202, "a\tb", 0x25},      // ... replacing the alignment and the tab expansion
        {0x200, "a\r\nb", 0x1},     // several lines: only centred across
        {0x20C, "a\r\n\tb", 0x1},
        {0x200, "a\nb", 0x25},  // a bare line feed is not a line break here
        {0x200, "a\rb", 0x25},
        {0x0, "", 0x10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelTextFormat(c.style, c.text), c.expected)
            << "style 0x" << std::hex << c.style << ", text \"" << c.text << "\"";
    }
}

std::vector<Colour> ColoursOf(const std::vector<GradientStrip>& strips) {
    std::vector<Colour> colours;
    for (const GradientStrip& strip : strips) colours.push_back(strip.colour);
    return colours;
}

TEST(GradientStrips, NarrowAreaGetsOnePixelStripsWithTruncatedSteps) {
    // 255 to 0 over 9 steps: -7253.33 a step truncates to -7253 (towards zero, not down), so
    // strip 3 is 0xAA rather than 0xA9, and the last strip stops at 0x1C, short of 0.
    const std::vector<GradientStrip> strips = GradientStrips(0x0000FF, 0x000000, {0, 0, 9, 12});
    ASSERT_EQ(strips.size(), 9u);
    EXPECT_EQ(ColoursOf(strips),
              (std::vector<Colour>{0xFF, 0xE2, 0xC6, 0xAA, 0x8D, 0x71, 0x55, 0x38, 0x1C}));
    for (int i = 0; i < 9; ++i) {
        // One pixel wide, reaching one past its right edge into the next strip.
        EXPECT_EQ(strips[i].rect, (Rect{i, 0, i + 2, 12})) << "strip " << i;
    }
}

TEST(GradientStrips, ChannelsStepIndependentlyFromTheAreasOwnLeftEdge) {
    // Red rises to 0x40, green falls from 0xFF, blue rises to 0xFF; 4 pixels from x = 5.
    const std::vector<GradientStrip> strips = GradientStrips(0x00FF00, 0xFF0040, {5, 3, 9, 20});
    EXPECT_EQ(strips, (std::vector<GradientStrip>{{{5, 3, 7, 20}, 0x00FF00},
                                                  {{6, 3, 8, 20}, 0x3FBF10},
                                                  {{7, 3, 9, 20}, 0x7F7F20},
                                                  {{8, 3, 10, 20}, 0xBF3F30}}));
}

TEST(GradientStrips, FortyPixelsMakeFortyStripsOfOnePixel) {
    const std::vector<GradientStrip> strips = GradientStrips(0x000000, 0x0000C8, {0, 0, 40, 8});
    ASSERT_EQ(strips.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(strips[i], (GradientStrip{{i, 0, i + 2, 8}, static_cast<Colour>(5 * i)}))
            << "strip " << i;
    }
}

TEST(GradientStrips, WideAreaIsCappedAtAHundredStripsAndTheLastReachesTheRightEdge) {
    // 250 pixels: 100 strips of 2; the last one takes the 52 pixels that are left.
    const std::vector<GradientStrip> strips = GradientStrips(0x000000, 0xFF0000, {0, 0, 250, 30});
    ASSERT_EQ(strips.size(), 100u);
    for (int i = 0; i < 99; ++i) {
        EXPECT_EQ(strips[i].rect, (Rect{2 * i, 0, 2 * i + 3, 30})) << "strip " << i;
    }
    EXPECT_EQ(strips[99].rect, (Rect{198, 0, 251, 30}));
    // Blue steps by 652 (65280 / 100, truncated) in 8.8: 2 at strip 1, 127 at 50, 252 at 99.
    EXPECT_EQ(strips[0].colour, 0x000000u);
    EXPECT_EQ(strips[1].colour, 0x020000u);
    EXPECT_EQ(strips[50].colour, 0x7F0000u);
    EXPECT_EQ(strips[99].colour, 0xFC0000u);
}

TEST(GradientStrips, DegenerateWidths) {
    struct Case {
        Rect area;
        std::vector<GradientStrip> expected;
    };
    const Case cases[] = {
        {{10, 0, 10, 5}, {}},                            // no width draws nothing
        {{10, 0, 4, 5}, {}},                             // nor does a reversed area
        {{10, 0, 11, 5}, {{{10, 0, 12, 5}, 0x123456}}},  // one pixel: the start colour
        {{0, 0, 2, 5}, {{{0, 0, 2, 5}, 0x123456}, {{1, 0, 3, 5}, 0x445E77}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GradientStrips(0x123456, 0x66778899, c.area), c.expected)
            << c.area.left << ".." << c.area.right;
    }
}

TEST(PointSizeToHeight, TruncatesTenthsOfAPointToPixels) {
    struct Case {
        int points, dpi, expected;
    };
    const Case cases[] = {
        {9, 96, -12}, {8, 96, -10}, {10, 96, -13}, {12, 120, -20}, {0, 96, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointSizeToHeight(c.points, c.dpi), c.expected) << c.points << " pt";
    }
}

}  // namespace
}  // namespace kestrove::controls

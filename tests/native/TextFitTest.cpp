// Room for a text that does not fit: how much a window grows, when the text scrolls instead,
// and which of the other controls move.

#include <gtest/gtest.h>

#include "controls/TextFit.h"

namespace kestrove::controls {
namespace {

using common::Rect;

TEST(PlanGrowth, GrowsByWhatIsLackingUpToTheRoomThenScrolls) {
    struct Case {
        std::int32_t needed, available, room;
        Growth expected;
    };
    const Case cases[] = {
        {48, 60, 500, {0, false}},     // fits: the template's size, to the pixel
        {60, 60, 500, {0, false}},     // fits exactly
        {91, 60, 500, {31, false}},    // grows by exactly the difference
        {560, 60, 500, {500, false}},  // just fits the room
        {561, 60, 500, {500, true}},   // beyond the room: as much as allowed, and scrolls
        {900, 60, 0, {0, true}},       // no room at all
        {900, 60, -40, {0, true}},     // a window already larger than its screen never shrinks
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlanGrowth(c.needed, c.available, c.room), c.expected)
            << c.needed << " in " << c.available << " with room " << c.room;
    }
}

// The confirmation's layout in pixels: icon, warning label, OK and Cancel.
const std::vector<Rect> kConfirmation = {
    {22, 15, 54, 52},     // icon, beside the label
    {64, 16, 295, 75},    // label
    {72, 78, 147, 101},   // OK, below it
    {181, 78, 256, 101},  // Cancel
};

TEST(GrowChild, GrowingDownMovesWhatIsBelowAndLeavesWhatIsBeside) {
    const std::vector<Rect> grown = GrowChild(kConfirmation, 1, GrowthAxis::Down, 30);
    EXPECT_EQ(grown[0], kConfirmation[0]) << "the icon stays where it is";
    EXPECT_EQ(grown[1], (Rect{64, 16, 295, 105}));
    EXPECT_EQ(grown[2], (Rect{72, 108, 147, 131}));
    EXPECT_EQ(grown[3], (Rect{181, 108, 256, 131}));
}

TEST(GrowChild, GrowingRightMovesWhatFollowsOnTheSameRowOnly) {
    // Three buttons in a row above a pane.
    const std::vector<Rect> row = {
        {10, 100, 60, 120}, {70, 100, 120, 120}, {130, 100, 180, 120}, {10, 10, 180, 90}};
    const std::vector<Rect> grown = GrowChild(row, 1, GrowthAxis::Right, 12);
    EXPECT_EQ(grown[0], row[0]) << "before it";
    EXPECT_EQ(grown[1], (Rect{70, 100, 132, 120}));
    EXPECT_EQ(grown[2], (Rect{142, 100, 192, 120}));
    EXPECT_EQ(grown[3], row[3]) << "another row";
}

TEST(GrowChild, NothingToGrowChangesNothing) {
    EXPECT_EQ(GrowChild(kConfirmation, 1, GrowthAxis::Down, 0), kConfirmation);
    EXPECT_EQ(GrowChild(kConfirmation, 9, GrowthAxis::Down, 10), kConfirmation);
}

}  // namespace
}  // namespace kestrove::controls

// Centring a window over another, kept on the usable screen.

#include <gtest/gtest.h>

#include "common/Placement.h"

namespace kestrove::common {
namespace {

TEST(CenteredOver, CentresAndStaysInsideTheArea) {
    const Rect screen{0, 0, 1280, 1024};
    struct Case {
        const char* what;
        Rect under;
        std::int32_t width, height;
        Point expected;
    };
    const Case cases[] = {
        {"centred", {100, 100, 500, 500}, 200, 100, {200, 250}},
        {"odd leftover rounds to the top left", {100, 100, 501, 501}, 200, 100, {200, 250}},
        {"negative leftover rounds to the top left too", {100, 100, 301, 151}, 400, 100, {0, 75}},
        {"under hangs off the left edge", {-300, 100, 100, 500}, 200, 100, {0, 250}},
        {"under hangs off the bottom right", {1200, 1000, 1600, 1400}, 200, 100, {1080, 924}},
        {"larger than the area keeps its top left inside", {0, 0, 100, 100}, 2000, 2000, {0, 0}},
        {"exactly the area", {0, 0, 1280, 1024}, 1280, 1024, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CenteredOver(c.under, c.width, c.height, screen), c.expected) << c.what;
    }
    // A work area that does not start at the origin (a task bar on top, a second monitor).
    EXPECT_EQ(CenteredOver({1300, -50, 1700, 350}, 200, 100, {1280, 30, 2560, 1024}),
              (Point{1400, 100}));
}

}  // namespace
}  // namespace kestrove::common

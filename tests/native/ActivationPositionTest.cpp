// The main dialog's pure decisions: where an activation request puts it, and whether the
// status check's result offers Repair.

#include <gtest/gtest.h>

#include "app/MainDialogRules.h"
#include "res/resource.h"

namespace kestrove::app {
namespace {

TEST(ActivationPosition, CentresAndPutsAThirdOfTheFreeHeightAbove) {
    struct Case {
        std::int32_t sw, sh, w, h, x, y;
    };
    const Case cases[] = {
        {1024, 768, 350, 440, 337, 109},  // ordinary
        {1025, 769, 350, 440, 337, 109},  // odd free space rounds down
        {800, 600, 800, 600, 0, 0},       // exactly the screen
        {300, 200, 351, 500, -26,
         -100},  // larger than the screen: shift floors, division truncates
        {300, 200, 302, 201, -1, 0},
    };
    for (const Case& c : cases) {
        const Point p = ActivationPosition(c.sw, c.sh, c.w, c.h);
        EXPECT_EQ(p.x, c.x) << c.sw << "x" << c.sh << " window " << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.y) << c.sw << "x" << c.sh << " window " << c.w << "x" << c.h;
    }
}

TEST(RepairOffer, OfferedWithFocusExactlyWhenSomethingNeedsRepair) {
    runtime::HealthFlags healthy;
    EXPECT_FALSE(DecideRepairOffer(healthy).repairEnabled);
    EXPECT_EQ(DecideRepairOffer(healthy).focusControl, IDC_EXIT);

    runtime::HealthFlags onlyRunning;
    onlyRunning.daemonRunning = true;  // running is not a fault
    EXPECT_FALSE(DecideRepairOffer(onlyRunning).repairEnabled);

    for (bool runtime::HealthFlags::*flag :
         {&runtime::HealthFlags::filesMissing, &runtime::HealthFlags::cspFaulty,
          &runtime::HealthFlags::daemonFaulty}) {
        runtime::HealthFlags faulty;
        faulty.*flag = true;
        EXPECT_TRUE(DecideRepairOffer(faulty).repairEnabled);
        EXPECT_EQ(DecideRepairOffer(faulty).focusControl, IDC_REPAIR);
    }
}

}  // namespace
}  // namespace kestrove::app

// A registry key closes itself exactly once, wherever it ends up.

#include <gtest/gtest.h>

#include <utility>

#include "tests/fakes/FakeMachine.h"

namespace kestrove::platform {
namespace {

TEST(ScopedKey, ClosesOnceWhenMovedReplacedOrLeftBehind) {
    fakes::FakeRegistry registry;
    registry.AddKey("A");
    registry.AddKey("B");
    {
        ScopedKey a;
        EXPECT_FALSE(a.IsOpen());
        ASSERT_EQ(registry.OpenKey("A", RegistryAccess::Query, a), RegistryResult::Ok);
        ScopedKey moved = std::move(a);
        EXPECT_FALSE(a.IsOpen());  // NOLINT(bugprone-use-after-move): that is the point
        EXPECT_TRUE(moved.IsOpen());
        EXPECT_EQ(registry.openKeys, 1);

        // Opening into a key that is open closes the old one first.
        ASSERT_EQ(registry.OpenKey("B", RegistryAccess::Query, moved), RegistryResult::Ok);
        EXPECT_EQ(registry.openKeys, 1);
        ScopedKey other;
        ASSERT_EQ(registry.OpenKey("A", RegistryAccess::All, other), RegistryResult::Ok);
        moved = std::move(other);
        EXPECT_EQ(registry.openKeys, 1);
        // A failed open leaves the key closed, not holding the earlier one.
        EXPECT_EQ(registry.OpenKey("missing", RegistryAccess::Query, moved),
                  RegistryResult::NotFound);
        EXPECT_FALSE(moved.IsOpen());
        EXPECT_EQ(registry.openKeys, 0);
        ASSERT_EQ(registry.CreateKey("C", moved), RegistryResult::Ok);
        EXPECT_EQ(registry.openKeys, 1);
    }
    EXPECT_EQ(registry.openKeys, 0);
}

}  // namespace
}  // namespace kestrove::platform

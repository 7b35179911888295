// Only a whole, terminated module path is trusted; a cut or unterminated one is unusable.

#include <gtest/gtest.h>

#include <cstring>

#include "common/Path.h"
#include "platform/ModulePath.h"

namespace kestrove::platform {
namespace {

TEST(ModulePath, AcceptsOnlyAWholeTerminatedPath) {
    char buffer[common::kMaxPath];

    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, "C:\\Tools\\Kestrove.exe");
    EXPECT_EQ(WholeModulePath(buffer, sizeof buffer, 21), "C:\\Tools\\Kestrove.exe");
    EXPECT_EQ(WholeModulePath(buffer, sizeof buffer, 0), std::nullopt) << "failed call";
    EXPECT_EQ(WholeModulePath(buffer, sizeof buffer, 20), std::nullopt) << "count disagrees";

    // The longest path that fits: 259 characters and the terminator.
    std::memset(buffer, 'a', sizeof buffer);
    buffer[common::kMaxPath - 1] = '\0';
    EXPECT_EQ(WholeModulePath(buffer, sizeof buffer, 259)->size(), 259u);

    // Older Windows: the whole buffer filled, no terminator, the capacity returned.
    std::memset(buffer, 'a', sizeof buffer);
    EXPECT_EQ(WholeModulePath(buffer, sizeof buffer, 260), std::nullopt);
    // A count below the capacity but no terminator in the buffer: not trusted either.
    EXPECT_EQ(WholeModulePath(buffer, sizeof buffer, 100), std::nullopt);
    // Newer Windows: cut, terminated at the last byte, the capacity returned.
    buffer[common::kMaxPath - 1] = '\0';
    EXPECT_EQ(WholeModulePath(buffer, sizeof buffer, 260), std::nullopt);
}

}  // namespace
}  // namespace kestrove::platform

// Only a whole, terminated executable path is trusted; a cut or unterminated one is unusable.

#include <gtest/gtest.h>

#include <cstring>

#include "common/Path.h"
#include "platform/ExecutablePath.h"

namespace kestrove::platform {
namespace {

TEST(ExecutablePath, AcceptsOnlyAWholeTerminatedPath) {
    char buffer[common::kMaxPath];

    std::memset(buffer, 0, sizeof buffer);
    std::strcpy(buffer, "C:\\Tools\\Kestrove.exe");
    EXPECT_EQ(WholeExecutablePath(buffer, sizeof buffer, 21), "C:\\Tools\\Kestrove.exe");
    EXPECT_EQ(WholeExecutablePath(buffer, sizeof buffer, 0), std::nullopt) << "failed call";
    EXPECT_EQ(WholeExecutablePath(buffer, sizeof buffer, 20), std::nullopt) << "count disagrees";

    // The longest path that fits: 259 characters and the terminator.
    std::memset(buffer, 'a', sizeof buffer);
    buffer[common::kMaxPath - 1] = '\0';
    EXPECT_EQ(WholeExecutablePath(buffer, sizeof buffer, 259)->size(), 259u);

    // Older Windows: the whole buffer filled, no terminator, the capacity returned.
    std::memset(buffer, 'a', sizeof buffer);
    EXPECT_EQ(WholeExecutablePath(buffer, sizeof buffer, 260), std::nullopt);
    // A count below the capacity but no terminator in the buffer: not trusted either.
    EXPECT_EQ(WholeExecutablePath(buffer, sizeof buffer, 100), std::nullopt);
    // Newer Windows: cut, terminated at the last byte, the capacity returned.
    buffer[common::kMaxPath - 1] = '\0';
    EXPECT_EQ(WholeExecutablePath(buffer, sizeof buffer, 260), std::nullopt);
}

TEST(ExecutablePath, WideCharactersFollowTheSameRule) {
    const wchar_t buffer[8] = L"C:\\x.e";  // six characters and the terminator
    EXPECT_EQ(WholeExecutablePath(buffer, 8, 6), std::wstring(L"C:\\x.e"));
    EXPECT_EQ(WholeExecutablePath(buffer, 8, 5), std::nullopt) << "count disagrees";
    EXPECT_EQ(WholeExecutablePath(buffer, 6, 6), std::nullopt) << "cut to the buffer";
}

}  // namespace
}  // namespace kestrove::platform

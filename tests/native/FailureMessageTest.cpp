// What the user reads when the program ends on a failure nobody handled: the failure's own
// words inside text 20000, in the catalogue's language, or in English without one.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "app/FailureMessage.h"
#include "tests/native/CatalogFixture.h"

namespace kestrove::app {
namespace {

using FailureMessageTest = kestrove::testing::CatalogFixture;

TEST_F(FailureMessageTest, NamesTheFailureInTheLanguageOrInEnglish) {
    EXPECT_EQ(FailureMessage(nullptr, "std::bad_alloc"),
              "Kestrove met an unexpected error and has to close:\r\n\r\nstd::bad_alloc");
    WriteLanguageFile(
        1041, std::string(kestrove::testing::kSettings) + "[strings]\n20000=Fehler: %s (100%%)\n");
    ASSERT_TRUE(UseFolder(1041));
    EXPECT_EQ(FailureMessage(&catalog, "disk full"), "Fehler: disk full (100%)");
    // The failure's words are data, never a pattern of their own.
    EXPECT_EQ(FailureMessage(&catalog, "%s %d"), "Fehler: %s %d (100%)");
}

TEST(DescribeFailure, TakesAStandardExceptionsWordsAndNamesAnythingElse) {
    EXPECT_EQ(DescribeFailure(std::make_exception_ptr(std::runtime_error("registry gone"))),
              "registry gone");
    EXPECT_EQ(DescribeFailure(std::make_exception_ptr(std::bad_alloc())), std::bad_alloc().what());
    EXPECT_EQ(DescribeFailure(std::make_exception_ptr(42)), "an exception of an unknown kind");
    EXPECT_EQ(DescribeFailure(nullptr), "an exception of an unknown kind");
}

}  // namespace
}  // namespace kestrove::app

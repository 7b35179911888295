// Translator-written patterns take one text in place of the first %s and nothing else.

#include <gtest/gtest.h>

#include "i18n/FormatText.h"

namespace kestrove::i18n {
namespace {

TEST(SubstituteText, OnlyTheFirstPercentSTakesTheArgument) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"File %s is not exist!", "File a.dll is not exist!"},  // as printf would give
        {"Repair %s, ", "Repair a.dll, "},
        {"%s", "a.dll"},
        {"no argument", "no argument"},
        {"100%% sure: %s", "100% sure: a.dll"},
        {"%%s is literal, %s is not", "%s is literal, a.dll is not"},
        {"%s and %s", "a.dll and %s"},  // a second %s reads nothing
        {"%n %d %x %p %s", "%n %d %x %p a.dll"},
        {"trailing %", "trailing %"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubstituteText(c.pattern, "a.dll"), c.expected) << c.pattern;
    }
}

}  // namespace
}  // namespace kestrove::i18n

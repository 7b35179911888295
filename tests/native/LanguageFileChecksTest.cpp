// The checks make_lang.sh runs before a language file ships: each fault a translator can make
// is caught on its line, and a file the program reads as intended passes untouched.

#include "tools/lang/LanguageFileChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrove::lang {
namespace {

// A file fit to ship. 11999 and 12014 end in the one blank the log heading needs.
const std::string kSettings = "[settings]\r\nCodePage=936\r\nLanguage=Test\r\n";
const std::string kStrings =
    "[strings]\r\n"
    "1001=Exit\r\n"
    "11999=Check files: \r\n"
    "12002=File %s is not exist!\r\n"
    "12014=Repair %s, \r\n";
const std::string kGood = "; comment\r\n" + kSettings + "\r\n" + kStrings;
// Matches what kSettings declares, so any settings problem a case expects comes from the text it
// changes, not from these rules.
const FileRules kRules{936, "Test"};

// One problem as a case expects it: its line and a piece of its text.
struct Expected {
    std::size_t line;
    // Matched as a substring of the problem's text, so a case pins down only the part of the
    // message that tells faults apart.
    std::string_view fragment;
};

// Renders problems as "line: text", one per line, and names the empty case outright so a failure
// shows which side found nothing.
std::string Describe(const std::vector<Problem>& problems) {
    std::string text;
    for (const Problem& p : problems) text += std::to_string(p.line) + ": " + p.text + "\n";
    return text.empty() ? "(no problem)\n" : text;
}

// Problems are compared pairwise by position, so `expected` must list them in the order the
// checker reports them; a count mismatch fails before any pair is looked at.
void ExpectProblems(const std::vector<Problem>& actual, const std::vector<Expected>& expected) {
    bool same = actual.size() == expected.size();
    // The `same &&` condition stops at the first pair that differs, which also keeps the index in
    // range of both vectors.
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = actual[i].line == expected[i].line &&
               actual[i].text.find(expected[i].fragment) != std::string::npos;
    }
    // Built only for the failure message; the dots mark each fragment as a piece of a longer text.
    std::string want;
    for (const Expected& e : expected)
        want += std::to_string(e.line) + ": ..." + std::string(e.fragment) + "...\n";
    // EXPECT rather than ASSERT, so a failing case still lets the loop run the cases after it.
    EXPECT_TRUE(same) << "got:\n"
                      << Describe(actual) << "want:\n"
                      << (want.empty() ? "(no problem)\n" : want);
}

// kGood's sections followed by `extra`, which starts on line kFirstExtraLine.
std::string WithStrings(const std::string& extra) { return kSettings + kStrings + extra; }
constexpr std::size_t kFirstExtraLine = 9;

// One row of the table: a file as a string and the problems CheckLanguageFile must report for it,
// in order.
struct Case {
    const char* name;
    std::string text;
    std::vector<Expected> problems;
};

TEST(LanguageFileChecks, EachFaultIsFoundOnItsLine) {
    const std::size_t n = kFirstExtraLine;
    // Several cases expect two problems on one line, such as a lone CR, which both breaks the CR
    // LF rule and leaves a control byte inside the value.
    const Case kCases[] = {
        {"fit to ship", kGood, {}},
        {"comments and blank lines may be indented",
         WithStrings("  ; note\r\n\t# note\r\n \t\r\n1005=Initialize\r\n"),
         {}},

        // Line ends.
        {"LF alone", "[settings]\r\nCodePage=936\nLanguage=Test\r\n" + kStrings, {{2, "CR LF"}}},
        {"no line end at the end", WithStrings("1005=Initialize"), {{n, "CR LF"}}},
        {"CR inside a value is data, not a line end",
         WithStrings("1005=Init\rialize\r\n"),
         {{n, "CR LF"}, {n, "control byte"}}},

        // What the reader rejects: found where it stops reading.
        {"repeated key", WithStrings("1001=Quit\r\n"), {{n, "key 1001 repeated"}}},
        {"repeated key in a section opened again",
         WithStrings("[other]\r\nk=v\r\n[strings]\r\n1001=Quit\r\n"),
         {{n + 3, "key 1001 repeated"}}},
        {"key repeated after trimming", WithStrings(" 1001 =Quit\r\n"), {{n, "key 1001 repeated"}}},
        {"entry before any section",
         "1001=Exit\r\n" + kSettings + kStrings,
         {{1, "entry before any [section]"}}},
        {"header without a name", WithStrings("[]\r\n"), {{n, "bad section header"}}},
        {"header without a bracket", WithStrings("[strings\r\n"), {{n, "bad section header"}}},

        // What the reader skips without a word.
        {"line neither comment, header nor entry",
         WithStrings("Initialize\r\n"),
         {{n, "neither comment, header nor key=value"}}},

        // Blanks and control bytes.
        {"blank after =", WithStrings("1005= Initialize\r\n"), {{n, "blank right after '='"}}},
        {"tab after =", WithStrings("1005=\tInitialize\r\n"), {{n, "blank right after '='"}}},
        {"blank at the end", WithStrings("1005=Initialize \r\n"), {{n, "stray blank"}}},
        {"tab at the end of a heading",
         WithStrings("11998=Check CSP:\t\r\n"),
         {{n, "stray blank"}}},
        {"two blanks at the end of a heading",
         WithStrings("11998=Check CSP:  \r\n"),
         {{n, "stray blank"}}},
        {"one blank at the end of a heading", WithStrings("11998=Check CSP: \r\n"), {}},
        {"control byte", WithStrings("1005=Init\x01ialize\r\n"), {{n, "control byte"}}},
        {"DEL", WithStrings("1005=Init\x7fialize\r\n"), {{n, "control byte"}}},
        {"tab inside a value", WithStrings("1005=Init\tialize\r\n"), {}},

        // Percent signs.
        {"pattern without %s",
         kSettings + "[strings]\r\n12002=File is not exist!\r\n",
         {{5, "key 12002 must have exactly one %s"}}},
        {"pattern with two %s",
         kSettings + "[strings]\r\n12002=File %s %s\r\n",
         {{5, "key 12002 must have exactly one %s"}}},
        {"pattern with another conversion",
         kSettings + "[strings]\r\n12002=File %s %d\r\n",
         {{5, "key 12002 must have exactly one %s"}}},
        {"pattern with a literal percent", kSettings + "[strings]\r\n12002=%s: 100%%\r\n", {}},
        {"%s in a text shown as written",
         WithStrings("1005=Init %s\r\n"),
         {{n, "key 1005 is shown as written"}}},
        {"%% in a text shown as written",
         WithStrings("1005=100%%\r\n"),
         {{n, "key 1005 is shown as written"}}},
        {"a lone % in a text shown as written", WithStrings("1005=100% done\r\n"), {}},

        // [settings], as the program takes it.
        {"code page that only atol reads as 936",
         "[settings]\r\nCodePage=0936\r\nLanguage=Test\r\n" + kStrings,
         {{0, "CodePage must be 936"}}},
        {"other code page",
         "[settings]\r\nCodePage=950\r\nLanguage=Test\r\n" + kStrings,
         {{0, "CodePage must be 936"}}},
        {"no code page",
         "[settings]\r\nLanguage=Test\r\n" + kStrings,
         {{0, "CodePage must be 936"}}},
        {"other language",
         "[settings]\r\nCodePage=936\r\nLanguage=Tests\r\n" + kStrings,
         {{0, "Language must be Test"}}},
        {"no settings", kStrings, {{0, "CodePage must be 936"}, {0, "Language must be Test"}}},
        {"no strings", kSettings, {{0, "no [strings] section"}}},
        {"header names are not trimmed",
         kSettings + "[ strings ]\r\n1001=Exit\r\n",
         {{0, "no [strings] section"}}},
        {"indented header", kSettings + "  [strings]\r\n1001=Exit\r\n", {}},
    };
    for (const Case& c : kCases) {
        // Adds the case name to every failure reported inside this iteration, since all cases
        // share one test.
        SCOPED_TRACE(c.name);
        // Every file here is checked against the same kRules, so only the text changes between
        // cases.
        ExpectProblems(CheckLanguageFile(c.text, kRules), c.problems);
    }
}

// A double-byte character whose second byte is a backslash (0x5C) is safe unless the program's
// unescaping joins that byte with the next one.
TEST(LanguageFileChecks, SecondByteBackslashBeforeAnEscapeLetter) {
    // Each case carries its own code page, because which bytes lead a double-byte character, and
    // so whether 0x5C is a second byte, depends on it.
    struct EscapeCase {
        const char* name;
        std::string value;
        std::int32_t codePage;
        std::vector<Expected> problems;
    };
    // 0xD5 0x5C is a GBK character; 0xA5 0x5C a Big5 one; 0x83 0x5C a Shift-JIS one.
    const EscapeCase kCases[] = {
        {"before n", "\xD5\x5Cn", 936, {{2, "byte 0 of the value ends in 0x5C"}}},
        {"before r, later in the value", "ab\xD5\x5Cr", 936, {{2, "byte 2 of the value"}}},
        {"before t", "\xA5\x5Ct", 950, {{2, "byte 0 of the value"}}},
        {"before a backslash", "\xA5\x5C\x5C", 950, {{2, "byte 0 of the value"}}},
        {"Shift-JIS", "\x83\x5Cn", 932, {{2, "byte 0 of the value"}}},
        {"before another letter", "\xD5\x5Cx", 936, {}},
        {"at the end", "\xD5\x5C", 936, {}},
        {"followed by a blank", "\xD5\x5C n", 936, {}},
        {"second byte of the previous character is not a lead byte", "\xD5\xD5\x5Cn", 936, {}},
        {"a single-byte code page writes escapes on purpose", "\xD5\x5Cn", 1252, {}},
    };
    for (const EscapeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The declared code page is the one the rules expect, so the only problem left is the one
        // about the value's bytes.
        const std::string settings =
            "[settings]\r\nCodePage=" + std::to_string(c.codePage) + "\r\nLanguage=Test\r\n";
        const std::string file = "[strings]\r\n1005=" + c.value + "\r\n" + settings;
        ExpectProblems(CheckLanguageFile(file, {c.codePage, "Test"}), c.problems);
    }
}

// The caption key 102 is required in a translation but must be left out of the original, so the
// two key checks treat it oppositely.
TEST(LanguageFileChecks, TranslationHasTheOriginalsKeysAndTheCaption) {
    const std::string original = "[strings]\r\n1001=Exit\r\n1005=Initialize\r\n";
    // The original without 102 passes.
    ExpectProblems(CheckOriginalKeys(original), {});
    // A translation passes with 102 added and its keys in another order, so only the set of keys
    // is compared.
    ExpectProblems(CheckTranslatedKeys(original, "[strings]\r\n102=T\r\n1005=I\r\n1001=E\r\n"), {});
    ExpectProblems(CheckTranslatedKeys(original, "[strings]\r\n1001=E\r\n9=X\r\n10000=Y\r\n"),
                   {{0, "key 102 not translated"},
                    {0, "key 1005 not translated"},
                    {0, "key 9 unknown"},
                    {0, "key 10000 unknown"}});
    // The same key 102 that a translation needs is a problem in the original.
    ExpectProblems(CheckOriginalKeys(original + "102=Kestrove\r\n"), {{0, "leave out key 102"}});
    // Keys in other sections are no texts.
    ExpectProblems(
        CheckTranslatedKeys(original, "[settings]\r\n1005=I\r\n[strings]\r\n102=T\r\n1001=E\r\n"),
        {{0, "key 1005 not translated"}});
    // A repeated key yields one problem instead of a key-by-key comparison.
    ExpectProblems(CheckTranslatedKeys(original, "[strings]\r\n1001=E\r\n1001=F\r\n"),
                   {{0, "keys not compared"}});
}

}  // namespace
}  // namespace kestrove::lang

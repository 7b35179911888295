// What kestrove-lng tells a translator: each way a file gets rejected, on its line and with
// its rule; what makes it usable but incomplete or wrong; and silence for a good file. Code
// pages are decoded by iconv, as in the Linux build.

#include "tools/lang/LanguageFileReview.h"

#include <gtest/gtest.h>

#include <iterator>

#include "i18n/Texts.h"

namespace kestrove::lang {
namespace {

// [settings] and a [strings] with every text the program asks for, in English; lines 1-3
// and 4 onwards.
std::string Settings(const std::string& codePage) {
    return "[settings]\r\nCodePage=" + codePage + "\r\nLanguage=Test\r\n";
}
// A text as a language file writes it: line breaks escaped.
std::string Written(std::string_view text) {
    // Escapes only CR and LF, each as a backslash and a letter; every other byte is copied, so
    // "a\r\nb" becomes the six characters a\r\nb and a text never spans lines.
    std::string written;
    for (const char c : text) {
        written += c == '\r'   ? std::string("\\r")
                   : c == '\n' ? std::string("\\n")
                               : std::string(1, c);
    }
    return written;
}
// One entry per text, in the order of text::kAll; with `withCaption` false, texts not marked
// inEnglishFile are skipped, which the cases use as the file without key 102.
std::string Strings(bool withCaption = true) {
    std::string strings = "[strings]\r\n";
    for (const i18n::Text& text : text::kAll) {
        if (!withCaption && !text.inEnglishFile) continue;
        strings += std::to_string(text.id) + "=" + Written(text.english) + "\r\n";
    }
    return strings;
}
// Code page 1252, so the cases here need no double-byte encoding unless they change the settings.
const std::string kComplete = Settings("1252") + Strings();
// The line of [strings] that holds the first text; the file's extras go after the last.
constexpr std::size_t kFirstTextLine = 5;
const std::size_t kAfterLastLine = kFirstTextLine + std::size(text::kAll);

// A complete file in which the line `key=...` reads `key=value` instead.
std::string WithValue(const std::string& file, const std::string& key, const std::string& value) {
    const std::size_t at = file.find("\r\n" + key + "=") + 2;
    // `end` is the CR LF of that line, so the line end and everything after it are kept.
    const std::size_t end = file.find("\r\n", at);
    return file.substr(0, at) + key + "=" + value + file.substr(end);
}
std::size_t LineOf(const std::string& file, const std::string& key) {
    const std::size_t at = file.find("\r\n" + key + "=");
    std::size_t line = 2;
    for (std::size_t i = 0; i < at; ++i) line += file[i] == '\n';
    return line;
}

// Besides line and fragment, a finding must match its severity, since the same fault can be an
// error in one case and a warning in another.
struct Expected {
    std::size_t line;
    Severity severity;
    std::string_view fragment;
};
// Short names so the case table stays readable; Describe also uses E to choose the label.
constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

// The file name is part of a case because the review checks it as well as the bytes.
struct Case {
    const char* name;
    std::string fileName;
    // The file's raw bytes, including any byte order mark or UTF-16 units.
    std::string bytes;
    // The overall outcome the review must reach: Complete, Usable or Rejected.
    Verdict verdict;
    std::vector<Expected> findings;
};

// Findings as "line error: text" or "line warning: text", and "(nothing)" when there are none.
std::string Describe(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings) {
        text +=
            std::to_string(f.line) + (f.severity == E ? " error: " : " warning: ") + f.text + "\n";
    }
    return text.empty() ? "(nothing)\n" : text;
}

TEST(LanguageFileReview, TellsTheTranslatorWhatTheProgramWillDo) {
    // The same texts under code pages 936 and 950, for the cases that put double-byte bytes into a
    // value.
    const std::string gbk = Settings("936") + Strings();
    const std::string big5 = Settings("950") + Strings();
    // Taken from kComplete, but valid for gbk and big5 too: their settings blocks have the same
    // three lines, so each key sits on the same line.
    const std::size_t pattern = LineOf(kComplete, "12002");
    const std::size_t exit = LineOf(kComplete, "1001");
    // Cases are grouped by what they exercise; the expected findings of each case are listed in
    // the order the review reports them.
    const Case kCases[] = {
        {"complete translation", "Kestrove_1041.lng", kComplete, Verdict::Complete, {}},
        {"any letter case in the name, as Windows finds it",
         "KESTROVE_1041.Lng",
         kComplete,
         Verdict::Complete,
         {}},
        {"the English file leaves out the caption",
         "Kestrove_1033.lng",
         Settings("1252") + Strings(false),
         Verdict::Complete,
         {}},
        {"the English file with the caption",
         "Kestrove_1033.lng",
         kComplete,
         Verdict::Usable,
         {{0, W, "leave out key 102"}}},
        {"a translation without the caption",
         "Kestrove_1041.lng",
         Settings("1252") + Strings(false),
         Verdict::Usable,
         {{0, W, "key 102 not translated"}}},
        {"an identifier the program never asks for",
         "Kestrove_1041.lng",
         kComplete + "99999=x\r\n",
         Verdict::Usable,
         {{0, W, "key 99999 unknown"}}},
        {"a name the program never opens",
         "chinese.lng",
         kComplete,
         Verdict::Usable,
         {{0, W, "named Kestrove_<language id>.lng"}}},
        {"a leading zero the program never writes",
         "Kestrove_01041.lng",
         kComplete,
         Verdict::Usable,
         {{0, W, "named Kestrove_<language id>.lng"}}},

        // The patterns.
        {"12002 without %s",
         "Kestrove_1041.lng",
         WithValue(kComplete, "12002", "File missing"),
         Verdict::Usable,
         {{pattern, W, "key 12002 must have exactly one %s"}}},
        {"12014 with two %s",
         "Kestrove_1041.lng",
         WithValue(kComplete, "12014", "%s %s, "),
         Verdict::Usable,
         {{LineOf(kComplete, "12014"), W, "key 12014 must have exactly one"}}},
        {"12002 with %d",
         "Kestrove_1041.lng",
         WithValue(kComplete, "12002", "File %s %d"),
         Verdict::Usable,
         {{pattern, W, "key 12002 must have exactly one %s"}}},

        // What the reader rejects, on its line.
        {"a repeated identifier",
         "Kestrove_1041.lng",
         kComplete + "1001=Quit\r\n",
         Verdict::Rejected,
         {{kAfterLastLine, E, "key 1001 repeated"}}},
        {"a stray [",
         "Kestrove_1041.lng",
         kComplete + "[strings\r\n",
         Verdict::Rejected,
         {{kAfterLastLine, E, "bad section header"}}},
        {"an empty header",
         "Kestrove_1041.lng",
         "[]\r\n" + kComplete,
         Verdict::Rejected,
         {{1, E, "bad section header"}}},
        {"an entry before any header",
         "Kestrove_1041.lng",
         "Author=me\r\n" + kComplete,
         Verdict::Rejected,
         {{1, E, "entry before any [section]"}}},
        {"saved with a byte order mark",
         "Kestrove_1041.lng",
         "\xEF\xBB\xBF" + kComplete,
         Verdict::Rejected,
         {{1, W,
           "byte order mark, which the program reads as the first bytes of line 1, so it does not "
           "see "
           "the header [settings] there"},
          {1, W, "neither comment"},
          {2, E, "entry before any"}}},
        {"a byte order mark before a comment with =",
         "Kestrove_1041.lng",
         "\xEF\xBB\xBF; a=b\r\n" + kComplete,
         Verdict::Rejected,
         {{1, W, "so line 1 is no comment to it"}, {1, E, "entry before any"}}},
        {"a byte order mark before a comment",
         "Kestrove_1041.lng",
         "\xEF\xBB\xBF; Test\r\n" + kComplete,
         Verdict::Usable,
         {{1, W, "so line 1 is no comment to it; save the file without the mark"},
          {1, W, "neither comment"}}},
        {"UTF-8 with a byte order mark where the settings name GBK",
         "Kestrove_2052.lng",
         "\xEF\xBB\xBF; Test\r\n" + WithValue(gbk, "1", "\xE7\xA1\xAE\xE5\xAE\x9A"),
         Verdict::Usable,
         {{1, W,
           "the mark says the file is UTF-8, but its [settings] name code page 936: save it "
           "in that code page, without the mark"},
          {1, W, "neither comment"},
          {1, W, "column 3 (0xBF) is not text in code page 936"},
          {6, W, "is not text in code page 936"}}},

        // What the settings check refuses.
        {"no [settings]",
         "Kestrove_1041.lng",
         Strings(),
         Verdict::Rejected,
         {{0, E, "no [settings] section"}}},
        {"CodePage -1",
         "Kestrove_1041.lng",
         Settings("-1") + Strings(),
         Verdict::Rejected,
         {{0, E, "CodePage is missing or -1"}}},
        {"no Language",
         "Kestrove_1041.lng",
         "[settings]\r\nCodePage=1252\r\n" + Strings(),
         Verdict::Rejected,
         {{0, E, "Language is missing"}}},
        {"no [strings]",
         "Kestrove_1041.lng",
         Settings("1252"),
         Verdict::Rejected,
         {{0, E, "no [strings] section"}}},
        {"a header with blanks names another section",
         "Kestrove_1041.lng",
         Settings("1252") + "[ strings ]\r\n1=OK\r\n",
         Verdict::Rejected,
         {{0, E, "no [strings] section"}}},

        // Bytes in the declared code page.
        {"GBK text in a GBK file",
         "Kestrove_2052.lng",
         WithValue(gbk, "1", "\xC8\xB7\xB6\xA8"),
         Verdict::Complete,
         {}},
        {"a byte GBK does not have",
         "Kestrove_2052.lng",
         WithValue(gbk, "1001", "\xC8\xB7\xFF"),
         Verdict::Usable,
         {{exit, W, "column 8 (0xFF) is not text in code page 936"}}},
        {"a lead byte cut off by the line end",
         "Kestrove_2052.lng",
         WithValue(gbk, "1001", "E\xC8"),
         Verdict::Usable,
         {{exit, W, "column 7 (0xC8) is not text in code page 936"}}},
        {"a Big5 lead byte before a blank",
         "Kestrove_1028.lng",
         WithValue(big5, "1001", "\xA4\x20x"),
         Verdict::Usable,
         {{exit, W, "column 6 (0xA4) is not text in code page 950"}}},
        {"a code page this system does not know",
         "Kestrove_1041.lng",
         Settings("12345") + Strings(),
         Verdict::Usable,
         {{0, W, "code page 12345 is unknown here"}}},
        {"a rejected file still gets its bytes checked",
         "Kestrove_2052.lng",
         WithValue(gbk, "1001", "\xFF") + "1=again\r\n",
         Verdict::Rejected,
         {{exit, W, "(0xFF) is not text"}, {kAfterLastLine, E, "key 1 repeated"}}},

        // What the program reads differently from what the translator meant.
        {"a line without =",
         "Kestrove_1041.lng",
         kComplete + "Exit\r\n",
         Verdict::Usable,
         {{kAfterLastLine, W, "neither comment, header nor key=value"}}},
        {"a blank after =",
         "Kestrove_1041.lng",
         WithValue(kComplete, "1001", " Exit"),
         Verdict::Usable,
         {{exit, W, "blank right after '='"}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // OpenSystemCodePage is what the review decodes the declared code page with; a code page
        // it cannot open shows up as the 'unknown here' warning case.
        const Review review = ReviewLanguageFile(c.bytes, c.fileName, OpenSystemCodePage);
        // The verdict is checked apart from the findings, and its failure message lists them too.
        EXPECT_EQ(review.verdict, c.verdict) << Describe(review.findings);
        // Same pairwise matching as in the checks test, with severity added; a count mismatch
        // fails at once.
        bool same = review.findings.size() == c.findings.size();
        for (std::size_t i = 0; same && i < c.findings.size(); ++i) {
            const Finding& f = review.findings[i];
            same = f.line == c.findings[i].line && f.severity == c.findings[i].severity &&
                   f.text.find(c.findings[i].fragment) != std::string::npos;
        }
        // EXPECT, not ASSERT, so one failing case does not hide the rest.
        EXPECT_TRUE(same) << Describe(review.findings);
    }
}

// The text as UTF-16 in the byte order asked for, after its byte order mark if `marked`.
std::string Utf16(std::u16string_view text, bool bigEndian, bool marked) {
    // Builds each UTF-16 code unit by hand, so the expected bytes do not depend on the host's byte
    // order.
    std::string bytes;
    // Splits a unit into its two bytes and writes high first for big-endian: the mark U+FEFF
    // becomes FF FE little-endian and FE FF big-endian.
    auto add = [&](char16_t unit) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    // Unmarked files leave the review only the pattern of bytes: ASCII text in UTF-16 has a NUL in
    // every other byte.
    if (marked) add(u'\xFEFF');
    for (const char16_t unit : text) add(unit);
    return bytes;
}

// A file saved as UTF-16 is named as such, with the code page its [settings] ask for, in one
// error and nothing else: its lines mean nothing to the program.
TEST(LanguageFileReview, NamesUtf16AndTheCodePageToSaveIn) {
    // Non-ASCII text in the comment, the language name and the values, with ASCII keys and
    // headers, and code page 936 declared.
    const std::u16string kChinese =
        u"; \u7B80\u4F53\u4E2D\u6587\r\n[settings]\r\nCodePage=936\r\nLanguage=\u4E2D\u6587\r\n"
        u"[strings]\r\n1=\u786E\u5B9A\r\n1001=\u9000\u51FA\r\n";
    // Declares 950, so the advice must name the code page from the file, not a fixed one.
    const std::u16string kBig5 =
        u"[settings]\r\nCodePage=950\r\nLanguage=x\r\n[strings]\r\n1=OK\r\n";
    // With no CodePage there is nothing to name, so the advice falls back to asking for one.
    const std::u16string kNoCodePage = u"[settings]\r\nLanguage=x\r\n[strings]\r\n1=OK\r\n";
    struct Utf16Case {
        const char* name;
        std::string bytes;
        // Two fragments of the single finding: how the encoding was recognized, and which code
        // page to save in.
        std::string_view encoding, advice;
    };
    const Utf16Case kCases[] = {
        {"little-endian with its mark", Utf16(kChinese, false, true),
         "UTF-16 LE (it starts with a UTF-16 LE byte order mark)",
         "save it in code page 936, which its [settings] name"},
        {"big-endian with its mark", Utf16(kBig5, true, true),
         "UTF-16 BE (it starts with a UTF-16 BE byte order mark)",
         "save it in code page 950, which its [settings] name"},
        {"little-endian without a mark", Utf16(kChinese, false, false),
         "UTF-16 LE (every other byte of its start is NUL)",
         "save it in code page 936, which its [settings] name"},
        {"big-endian without a mark", Utf16(kChinese, true, false),
         "UTF-16 BE (every other byte of its start is NUL)",
         "save it in code page 936, which its [settings] name"},
        {"settings without a code page", Utf16(kNoCodePage, false, true), "UTF-16 LE",
         "save it in the code page of its language and name that in [settings] CodePage"},
    };
    for (const Utf16Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // One file name for all cases, so the finding depends only on the bytes.
        const Review review = ReviewLanguageFile(c.bytes, "Kestrove_2052.lng", OpenSystemCodePage);
        EXPECT_EQ(review.verdict, Verdict::Rejected);
        // ASSERT, so findings[0] is read only when exactly one finding exists; a UTF-16 file must
        // produce no line-by-line findings.
        ASSERT_EQ(review.findings.size(), 1u) << Describe(review.findings);
        const Finding& f = review.findings[0];
        EXPECT_EQ(f.line, 0u);
        EXPECT_EQ(f.severity, E);
        EXPECT_NE(f.text.find(c.encoding), std::string::npos) << f.text;
        EXPECT_NE(f.text.find(c.advice), std::string::npos) << f.text;
    }

    // A NUL here and there is a stray control byte in a file of the code page, not UTF-16.
    const std::string stray = WithValue(kComplete, "1", std::string("O\0K\0", 4));
    // The string above is built with an explicit length of 4, since a plain literal would stop at
    // its first NUL; two NULs inside one value must not be taken as UTF-16.
    const Review review = ReviewLanguageFile(stray, "Kestrove_1041.lng", OpenSystemCodePage);
    // Usable, not Rejected: the file still reads, one value just carries control bytes.
    EXPECT_EQ(review.verdict, Verdict::Usable) << Describe(review.findings);
    ASSERT_EQ(review.findings.size(), 1u) << Describe(review.findings);
    // Exact equality here, not a fragment: both NULs give a single finding with this text.
    EXPECT_EQ(review.findings[0].text, "control byte in value");
}

}  // namespace
}  // namespace kestrove::lang

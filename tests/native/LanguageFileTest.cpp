#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/LanguageFile.h"

namespace kestrove::i18n {

void PrintTo(const LanguageSettings& s, std::ostream* os) {
    *os << "{" << s.codePage << ", " << testing::PrintToString(s.languageName) << ", "
        << testing::PrintToString(s.fontFace) << ", " << s.fontHeight << "}";
}

void PrintTo(const ReadResult& r, std::ostream* os) {
    static constexpr const char* kRules[] = {
        "None",        "HeaderWithoutName", "EntryBeforeHeader",
        "RepeatedKey", "ReadFailed",        "CouldNotOpen"};
    *os << "{" << kRules[static_cast<int>(r.rule)] << ", line " << r.line << "}";
}

namespace {

using Entries = std::map<std::string, std::string>;
using Contents = std::map<std::string, Entries>;  // section name -> entries

// Every section's entries, so a whole parse result compares in one expectation.
Contents ContentsOf(const LanguageFile& file) {
    Contents contents;
    for (const auto& [name, section] : file.Sections()) {
        EXPECT_EQ(section.name, name);
        contents[name] = section.Entries();
    }
    return contents;
}

Contents Parsed(std::string_view text) {
    LanguageFile file;
    EXPECT_TRUE(file.Parse(text)) << testing::PrintToString(std::string(text));
    return ContentsOf(file);
}

TEST(LanguageFileTest, EntryKeyIsTrimmedValueIsKeptAndUnescaped) {
    EXPECT_EQ(
        Parsed("[strings]\n  10000 = Hello \n\t k\t =\tv\n=empty key\nline=a\\nb=c\n"),
        (Contents{{"strings",
                   {{"10000", " Hello "}, {"k", "\tv"}, {"", "empty key"}, {"line", "a\nb=c"}}}}));
}

TEST(LanguageFileTest, LineEnds) {
    const std::string lf = "[s]\nk=v\nj=w\n";
    EXPECT_EQ(Parsed("[s]\r\nk=v\r\nj=w\r\n"), Parsed(lf));
    EXPECT_EQ(Parsed("[s]\nk=v\nj=w"), Parsed(lf));  // last line without LF
    EXPECT_EQ(Parsed("\n\n[s]\n\r\nk=v\n\nj=w\n\n"), Parsed(lf));

    // A CR that is not part of CR LF is data.
    const std::pair<std::string_view, Contents> kLoneCr[] = {
        {"[s]\nk=a\rb\n", {{"s", {{"k", "a\rb"}}}}},
        {"[s]\nk=v\r\r\n", {{"s", {{"k", "v\r"}}}}},
        {"[s]\nk=v\r", {{"s", {{"k", "v\r"}}}}},
        {"[s]\rk=v\n", {{"s", {}}}},  // one line: a header, the rest after "]" ignored
    };
    for (const auto& [text, expected] : kLoneCr) {
        EXPECT_EQ(Parsed(text), expected) << testing::PrintToString(text);
    }
}

TEST(LanguageFileTest, IgnoredLines) {
    EXPECT_EQ(Parsed("[s]\n"
                     "; a=1\n"
                     "# b=2\n"
                     "  \t; c=3\n"
                     " \t \n"
                     "no equals sign\n"
                     "k=v\n"),
              (Contents{{"s", {{"k", "v"}}}}));
}

TEST(LanguageFileTest, SectionHeaders) {
    EXPECT_EQ(Parsed("[settings] ; comment\na=1\n"
                     "[ strings ]\nb=2\n"
                     "  [x]y]z\nc=3\n"
                     "[settings]\nd=4\n"),
              (Contents{{"settings", {{"a", "1"}, {"d", "4"}}},
                        {" strings ", {{"b", "2"}}},
                        {"x]y", {{"c", "3"}}}}));
    EXPECT_EQ(Parsed("[a]\nk=1\n[b]\nk=2\n"), (Contents{{"a", {{"k", "1"}}}, {"b", {{"k", "2"}}}}));
}

// Reading stops at the first line that breaks a rule, says which line and which rule, and
// keeps what it read before that line.
TEST(LanguageFileTest, RejectionNamesLineAndRuleAndKeepsWhatWasRead) {
    struct Case {
        std::string_view text;
        ReadResult result;
        Contents kept;
    };
    const Case kCases[] = {
        {"[a]\nk=1\n[]\nj=2\n", {ReadRule::HeaderWithoutName, 3}, {{"a", {{"k", "1"}}}}},
        {"[a]\nk=1\n[abc\n[b]\n", {ReadRule::HeaderWithoutName, 3}, {{"a", {{"k", "1"}}}}},
        {"[a]\n  [] ; no name\n", {ReadRule::HeaderWithoutName, 2}, {{"a", {}}}},
        {"k=1\n[a]\n", {ReadRule::EntryBeforeHeader, 1}, {}},
        {"; comment\n  k=1\n[a]\n", {ReadRule::EntryBeforeHeader, 2}, {}},
        {"[a]\nk=1\nk=2\nj=3\n[b]\n", {ReadRule::RepeatedKey, 3}, {{"a", {{"k", "1"}}}}},
        {"[a]\nk=1\n[b]\nj=2\n[a]\n k =3\n",
         {ReadRule::RepeatedKey, 6},
         {{"a", {{"k", "1"}}}, {"b", {{"j", "2"}}}}},
        // Lines are counted as the reader splits them: CR LF and LF alike, blank and
        // comment lines too, a lone CR inside a line, and a last line without a line feed.
        {"\r\n\n; c\r\n[a]\r\nk=1\rx\r\nk=2", {ReadRule::RepeatedKey, 6}, {{"a", {{"k", "1\rx"}}}}},
    };
    for (const Case& c : kCases) {
        LanguageFile file;
        EXPECT_EQ(file.Parse(c.text), c.result) << testing::PrintToString(c.text);
        EXPECT_EQ(ContentsOf(file), c.kept) << testing::PrintToString(c.text);
    }
    LanguageFile file;
    EXPECT_EQ(file.Parse("[a]\nk=1\n"), ReadResult{});
    EXPECT_EQ(file.Parse(""), ReadResult{});
}

TEST(LanguageFileTest, LookupsAndReparse) {
    LanguageFile file;
    ASSERT_TRUE(file.Parse("[s]\nk=v\nempty=\nmarker=DEFAULT_F94174A7C1D94A0E9D57739193CF18CC\n"));
    const LanguageSection* section = file.FindSection("s");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->Get("k"), "v");
    EXPECT_EQ(section->Get("K"), std::nullopt);
    EXPECT_EQ(section->Get("empty"), "");
    // Once the value that stood for a missing key; now a value like any other.
    EXPECT_EQ(section->Get("marker"), "DEFAULT_F94174A7C1D94A0E9D57739193CF18CC");
    EXPECT_EQ(file.FindSection("S"), nullptr);

    ASSERT_TRUE(file.Parse("[t]\n"));
    EXPECT_EQ(ContentsOf(file), (Contents{{"t", {}}}));
}

TEST(LanguageFileTest, Load) {
    const std::string path = testing::TempDir() + "kestrove_language_file_test.lng";
    const std::string missing = testing::TempDir() + "kestrove_language_file_missing.lng";
    std::remove(missing.c_str());
    {
        std::ofstream out(path, std::ios::binary);
        ASSERT_TRUE(out << "[strings]\r\n100=Caf\xE9\\tOK\r\n");
    }
    LanguageFile file;
    ASSERT_TRUE(file.Parse("[old]\nk=v\n"));
    EXPECT_EQ(file.Load(missing), (ReadResult{ReadRule::CouldNotOpen, 0}));
    EXPECT_EQ(ContentsOf(file), (Contents{{"old", {{"k", "v"}}}}));

    EXPECT_EQ(file.Load(path), ReadResult{});
    EXPECT_EQ(ContentsOf(file), (Contents{{"strings", {{"100", "Caf\xE9\tOK"}}}}));

    // A rule broken in a later piece of a long file is found on its line all the same.
    {
        std::ofstream out(path, std::ios::binary);
        ASSERT_TRUE(out << "[strings]\r\n" << std::string(100 * 1024, '\n') << "[]\r\n");
    }
    EXPECT_EQ(file.Load(path), (ReadResult{ReadRule::HeaderWithoutName, 2 + 100 * 1024}));
    EXPECT_EQ(ContentsOf(file), (Contents{{"strings", {}}}));
    std::remove(path.c_str());
}

// A stream that hands out `bytes` and then fails, as a disk or a network share can half-way.
std::FILE* FailingAfter(std::string bytes) {
    struct Source {
        std::string bytes;
        std::size_t at = 0;
    };
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
        Source& source = *static_cast<Source*>(cookie);
        if (source.at == source.bytes.size()) {
            errno = EIO;
            return -1;
        }
        const std::size_t n = std::min(size, source.bytes.size() - source.at);
        std::memcpy(buffer, source.bytes.data() + source.at, n);
        source.at += n;
        return static_cast<ssize_t>(n);
    };
    io.close = [](void* cookie) {
        delete static_cast<Source*>(cookie);
        return 0;
    };
    return fopencookie(new Source{std::move(bytes)}, "r", io);
}

// A read that fails is a file that cannot be read, never its end: the load fails and keeps
// what the file held before, exactly as for a missing file, even when the bytes read so far
// would make a whole, valid file.
TEST(LanguageFileTest, ReadErrorFailsTheLoadLikeAMissingFile) {
    const Contents old = {{"old", {{"k", "v"}}}};
    LanguageFile file;

    ASSERT_TRUE(file.Parse("[old]\nk=v\n"));
    EXPECT_EQ(file.Load(testing::TempDir()), (ReadResult{ReadRule::ReadFailed, 0}))
        << "a directory";
    EXPECT_EQ(ContentsOf(file), old);

    // Whole lines, a line cut in two, and more than one of the reader's 64 KiB pieces.
    const std::string valid = "[strings]\r\n100=OK\r\n";
    for (const std::string& before :
         {valid, valid + "101=cut he", valid + std::string(200 * 1024, '\n')}) {
        ASSERT_TRUE(file.Parse("[old]\nk=v\n"));
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> failing(FailingAfter(before),
                                                                      &std::fclose);
        ASSERT_NE(failing, nullptr);
        EXPECT_EQ(file.Load(failing.get()), (ReadResult{ReadRule::ReadFailed, 0}))
            << before.size() << " bytes before the failure";
        EXPECT_EQ(ContentsOf(file), old);
    }

    // The same bytes that end normally load.
    std::FILE* whole = fmemopen(const_cast<char*>(valid.data()), valid.size(), "r");
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(file.Load(whole));
    std::fclose(whole);
    EXPECT_EQ(ContentsOf(file), (Contents{{"strings", {{"100", "OK"}}}}));
}

TEST(LanguageFileTest, GetIntReadsLikeAtolOrGivesTheDefault) {
    LanguageSection section;
    section.written["n"] = "  -5 pt";
    EXPECT_EQ(GetInt(section, "n", 42), -5);
    EXPECT_EQ(GetInt(section, "missing", 42), 42);
    section.written["n"] = "";
    EXPECT_EQ(GetInt(section, "n", 42), 0) << "present without digits";
}

// ReadSettings takes a file's [settings] or says every rule that keeps the program from it.
TEST(LanguageFileTest, ReadSettings) {
    using enum SettingsRule;
    const std::string strings = "[strings]\n1=x\n";
    struct Case {
        std::string text;
        std::optional<LanguageSettings> settings;
        std::vector<SettingsRule> broken;
    };
    const Case kCases[] = {
        {"[settings]\nCodePage=936\nLanguage=Chinese\nFontFace=SimSun\nFontHeight=9\n" + strings,
         LanguageSettings{936, "Chinese", "SimSun", 9},
         {}},
        {"[settings]\nCodePage=936\nLanguage=Chinese\nFontFace=SimSun\nFontHeight=9\n",
         std::nullopt,
         {NoStringsSection}},
        {"[ settings ]\nCodePage=936\nLanguage=Chinese\n" + strings,
         std::nullopt,
         {NoSettingsSection}},
        {"[settings]\nLanguage=Chinese\n" + strings, std::nullopt, {NoCodePage}},
        {"[settings]\nCodePage=-1\nLanguage=Chinese\n" + strings, std::nullopt, {NoCodePage}},
        {"[settings]\nCodePage=abc\nLanguage=Chinese\n" + strings,
         LanguageSettings{0, "Chinese", "Tahoma", 8},
         {}},
        {"[settings]\nCodePage=936\n" + strings, std::nullopt, {NoLanguage}},
        {"[settings]\nCodePage=936\nLanguage=DEFAULT_F94174A7C1D94A0E9D57739193CF18CC\n" + strings,
         LanguageSettings{936, "DEFAULT_F94174A7C1D94A0E9D57739193CF18CC", "Tahoma", 8},
         {}},
        {"[settings]\nCodePage=936\nLanguage=\nFontFace=\nFontHeight=-1\n" + strings,
         LanguageSettings{936, "", "", 8},
         {}},
        {"[strings]\n[settings]\nCodePage=1252\nLanguage=English\nFontHeight=0\n",
         LanguageSettings{1252, "English", "Tahoma", 0},
         {}},
        {"[settings]\nFontFace=x\n", std::nullopt, {NoCodePage, NoLanguage, NoStringsSection}},
        {"[other]\nCodePage=936\nLanguage=Chinese\n",
         std::nullopt,
         {NoSettingsSection, NoStringsSection}},
    };
    for (const Case& c : kCases) {
        LanguageFile file;
        ASSERT_TRUE(file.Parse(c.text)) << testing::PrintToString(c.text);
        const SettingsReading reading = ReadSettingsOrWhyNot(file);
        EXPECT_EQ(reading.settings, c.settings) << testing::PrintToString(c.text);
        EXPECT_EQ(reading.broken, c.broken) << testing::PrintToString(c.text);
        EXPECT_EQ(ReadSettings(file), c.settings) << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace kestrove::i18n

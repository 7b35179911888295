// The catalogue: the file's texts where it has them, the caller's default everywhere else,
// and nothing of a file that is not a usable language file.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/native/CatalogFixture.h"

namespace kestrove::i18n {
namespace {

using StringCatalogTest = kestrove::testing::CatalogFixture;
using kestrove::testing::kSettings;

// With no language file in the folder the load fails, and every lookup falls back: GetString
// returns the caller's default, Find returns nothing and Loaded stays false.
TEST_F(StringCatalogTest, WithoutAFileReturnsDefaults) {
    EXPECT_FALSE(UseFolder(1033));
    EXPECT_EQ(catalog.GetString(10000, "Can not initialize!"), "Can not initialize!");
    EXPECT_EQ(catalog.Find(10000), std::nullopt);
    EXPECT_FALSE(catalog.Loaded());
    // The expected path is the fixture's folder, a backslash, then the program name and the
    // identifier with the .lng extension, the same composition LanguageFilePath is checked for
    // below.
    EXPECT_TRUE(session.Called("OpenForReading " + folder + "\\Kestrove_1033.lng"))
        << "the file is opened through the session";
    // A file that appears later is not read: the language is loaded when it is chosen.
    WriteLanguageFile(1033, std::string(kSettings) + "[strings]\n10000=Later\n");
    // Still the default, because the catalogue reads the file only when UseFolder picks the
    // language, not on each lookup.
    EXPECT_EQ(catalog.GetString(10000, "Can not initialize!"), "Can not initialize!");
}

// A catalogue built without any load: a table entry such as text::CheckFiles carries its own
// English text, which GetString returns, while Find by that entry's identifier finds nothing
// because no file supplied it.
TEST_F(StringCatalogTest, ACatalogueNobodyLoadedSpeaksEnglish) {
    const StringCatalog english;
    EXPECT_EQ(english.GetString(text::CheckFiles), "Check files: ");
    EXPECT_EQ(english.Find(text::CheckFiles.id), std::nullopt);
    EXPECT_FALSE(english.Loaded());
}

TEST_F(StringCatalogTest, LoadedFileDecidesEachText) {
    // Besides a plain text, the file holds an empty value, a key with a leading zero and a
    // negative key, each checked below for how it is matched.
    WriteLanguageFile(2052, std::string(kSettings) +
                                "[strings]\n"
                                "10000=Hello\n"
                                "10001=\n"
                                "10002=DEFAULT_F94174A7C1D94A0E9D57739193CF18CC\n"
                                "012015=leading zero\n"
                                "-5=negative\n");
    // ASSERT rather than EXPECT, because every later check reads from this load.
    ASSERT_TRUE(UseFolder(2052));
    EXPECT_EQ(catalog.GetString(10000, "d"), "Hello");
    EXPECT_TRUE(catalog.Loaded());
    EXPECT_EQ(catalog.GetString(10001, "d"), "") << "an empty value empties the text";
    EXPECT_EQ(catalog.GetString(10002, "d"), "DEFAULT_F94174A7C1D94A0E9D57739193CF18CC")
        << "a value spelled like the old no-value marker is a text like any other";
    // A lookup of 12015 searches for the key "12015", so the file's "012015" line is a different
    // key and the default comes back.
    EXPECT_EQ(catalog.GetString(12015, "d"), "d") << "keys are exact %d texts";
    EXPECT_EQ(catalog.GetString(-5, "d"), "negative");
    EXPECT_EQ(catalog.GetString(4242, "d"), "d") << "absent identifier";
    // Without a default: an empty value is a text, an absent one is none.
    EXPECT_EQ(catalog.Find(10001), std::optional<std::string>(""));
    EXPECT_EQ(catalog.Find(10002), "DEFAULT_F94174A7C1D94A0E9D57739193CF18CC");
    EXPECT_EQ(catalog.Find(4242), std::nullopt);
}

TEST_F(StringCatalogTest, TableTextTakesTheFileTextOfItsKeyOrItsEnglish) {
    WriteLanguageFile(1031, std::string(kSettings) + "[strings]\n11999=Dateien: \n");
    ASSERT_TRUE(UseFolder(1031));
    // The table entry's key is 11999 here, so the file's line wins, trailing blank included.
    EXPECT_EQ(catalog.GetString(text::CheckFiles), "Dateien: ");
    EXPECT_EQ(catalog.GetString(text::CheckCsp), "Check CSP: ") << "no entry in the file";
}

TEST_F(StringCatalogTest, UnusableFilesLeaveEveryTextAtItsDefault) {
    // kSettings is the fixture's usable settings block; each file here lacks one required part or
    // repeats a key, and each still carries 10000 so that a partial load would show.
    const std::string unusable[] = {
        "[settings]\nCodePage=1252\nLanguage=T\n",                    // no strings section
        "[settings]\nLanguage=T\n[strings]\n10000=x\n",               // no CodePage
        "[settings]\nCodePage=-1\nLanguage=T\n[strings]\n10000=x\n",  // CodePage -1
        "[settings]\nCodePage=1\n[strings]\n10000=x\n",               // no Language
        std::string(kSettings) + "[strings]\n10000=x\n10000=y\n",     // duplicate key
    };
    for (const std::string& content : unusable) {
        WriteLanguageFile(1041, content);
        EXPECT_FALSE(UseFolder(1041)) << content;
        EXPECT_EQ(catalog.GetString(10000, "d"), "d") << content;
        // Loaded stays false after each attempt, so no rejected file leaves part of its table
        // behind.
        EXPECT_FALSE(catalog.Loaded());
    }
}

// A CodePage value without digits reads as 0 and is accepted, unlike -1, and CRLF line ends are
// accepted as well.
TEST_F(StringCatalogTest, CodePageWithoutDigitsIsUsableAsZero) {
    WriteLanguageFile(1041,
                      "[settings]\r\nCodePage=abc\r\nLanguage=Nihongo\r\n"
                      "[strings]\r\n10000=Konnichiwa\\n\r\n");
    EXPECT_TRUE(UseFolder(1041));
    // The two characters backslash and n in the value become one newline character.
    EXPECT_EQ(catalog.GetString(10000, "d"), "Konnichiwa\n");
}

TEST_F(StringCatalogTest, ALaterLoadReplacesTheEarlierLanguageWhollyEvenWhenItFails) {
    WriteLanguageFile(1041, std::string(kSettings) + "[strings]\n10000=Japanese\n");
    ASSERT_TRUE(UseFolder(1041));
    EXPECT_EQ(catalog.GetString(10000, "d"), "Japanese");
    EXPECT_FALSE(UseFolder(1033)) << "no such file";
    // The failed load emptied the table instead of keeping the earlier language.
    EXPECT_EQ(catalog.GetString(10000, "d"), "d") << "nothing of the earlier language is left";
}

TEST_F(StringCatalogTest, EmptyFolderOpensNothing) {
    // An empty folder makes Load fail before any file is opened, so the session records no
    // OpenForReading.
    EXPECT_FALSE(catalog.Load("", 1033));
    EXPECT_FALSE(session.Called("OpenForReading"));
}

TEST(LanguageFilePath, ComposesFolderNameAndUnsignedIdentifier) {
    EXPECT_EQ(LanguageFilePath("C:\\Tools\\lang\\", "Kestrove", 2052),
              "C:\\Tools\\lang\\Kestrove_2052.lng");
    // Without a trailing backslash one is added, and the identifier is written as an unsigned
    // 32-bit number: -5 becomes 4294967296 - 5 = 4294967291.
    EXPECT_EQ(LanguageFilePath("C:\\Tools\\lang", "Kestrove", -5),
              "C:\\Tools\\lang\\Kestrove_4294967291.lng");
    // FormatKey keeps the sign, so a negative identifier's key differs from the number in its file
    // name.
    EXPECT_EQ(FormatKey(12015), "12015");
    EXPECT_EQ(FormatKey(-7), "-7");
}

// One rule for every program: the folder lang beside the executable.
TEST(LanguageFolderBeside, IsTheLangFolderBesideTheExecutable) {
    // The executable's file name is replaced by lang\, keeping the folder it sits in.
    EXPECT_EQ(LanguageFolderBeside("C:\\Tools\\Kestrove.exe"), "C:\\Tools\\lang\\");
    // A folder name outside ASCII is kept byte for byte.
    EXPECT_EQ(LanguageFolderBeside("C:\\银行\\kestrove-check.exe"), "C:\\银行\\lang\\");
    // An executable at a drive's root gets lang directly under that root.
    EXPECT_EQ(LanguageFolderBeside("C:\\Kestrove.exe"), "C:\\lang\\");
}

}  // namespace
}  // namespace kestrove::i18n

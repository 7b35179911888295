// The catalogue: one lazy load, the file's texts where it has them, the caller's default
// everywhere else, and defaults again after teardown.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/native/CatalogFixture.h"

namespace kestrove::i18n {
namespace {

using StringCatalogTest = kestrove::testing::CatalogFixture;
using kestrove::testing::kSettings;

TEST_F(StringCatalogTest, WithoutAFileReturnsDefaultsAndNeverRetries) {
    UseFolder(1033);
    EXPECT_EQ(catalog->GetString(10000, "Can not initialize!"), "Can not initialize!");
    EXPECT_EQ(catalog->Find(10000), std::nullopt);
    EXPECT_TRUE(catalog->LoadAttempted());
    EXPECT_FALSE(catalog->Loaded());
    // A file that appears later is not read: the load happens once per process.
    WriteLanguageFile(1033, std::string(kSettings) + "[strings]\n10000=Later\n");
    EXPECT_EQ(catalog->GetString(10000, "Can not initialize!"), "Can not initialize!");
}

TEST_F(StringCatalogTest, LoadedFileDecidesEachText) {
    WriteLanguageFile(2052, std::string(kSettings) +
                                "[strings]\n"
                                "10000=Hello\n"
                                "10001=\n"
                                "10002=DEFAULT_F94174A7C1D94A0E9D57739193CF18CC\n"
                                "012015=leading zero\n"
                                "-5=negative\n");
    UseFolder(2052);
    EXPECT_EQ(catalog->GetString(10000, "d"), "Hello");
    EXPECT_TRUE(catalog->Loaded());
    EXPECT_EQ(catalog->GetString(10001, "d"), "") << "an empty value empties the text";
    EXPECT_EQ(catalog->GetString(10002, "d"), "DEFAULT_F94174A7C1D94A0E9D57739193CF18CC")
        << "a value spelled like the old no-value marker is a text like any other";
    EXPECT_EQ(catalog->GetString(12015, "d"), "d") << "keys are exact %d texts";
    EXPECT_EQ(catalog->GetString(-5, "d"), "negative");
    EXPECT_EQ(catalog->GetString(4242, "d"), "d") << "absent identifier";
    // Without a default: an empty value is a text, an absent one is none.
    EXPECT_EQ(catalog->Find(10001), std::optional<std::string>(""));
    EXPECT_EQ(catalog->Find(10002), "DEFAULT_F94174A7C1D94A0E9D57739193CF18CC");
    EXPECT_EQ(catalog->Find(4242), std::nullopt);
    EXPECT_EQ(catalog->LanguageId(), 1252) << "the loaded file's code page";
    EXPECT_EQ(catalog->LanguageName(), "Test");
}

TEST_F(StringCatalogTest, TableTextTakesTheFileTextOfItsKeyOrItsEnglish) {
    WriteLanguageFile(1031, std::string(kSettings) + "[strings]\n11999=Dateien: \n");
    UseFolder(1031);
    EXPECT_EQ(catalog->GetString(text::CheckFiles), "Dateien: ");
    EXPECT_EQ(catalog->GetString(text::CheckCsp), "Check CSP: ") << "no entry in the file";
    EXPECT_EQ(GetString(text::RepairItem), "Repair %s, ") << "the process instance";
}

TEST_F(StringCatalogTest, UnusableFilesLeaveEveryTextAtItsDefault) {
    const std::string unusable[] = {
        "[settings]\nCodePage=1252\nLanguage=T\n",                    // no strings section
        "[settings]\nLanguage=T\n[strings]\n10000=x\n",               // no CodePage
        "[settings]\nCodePage=-1\nLanguage=T\n[strings]\n10000=x\n",  // CodePage -1
        "[settings]\nCodePage=1\n[strings]\n10000=x\n",               // no Language
        std::string(kSettings) + "[strings]\n10000=x\n10000=y\n",     // duplicate key
    };
    for (const std::string& content : unusable) {
        catalog = &StringCatalog::ResetInstance(session);
        WriteLanguageFile(1041, content);
        UseFolder(1041);
        EXPECT_EQ(catalog->GetString(10000, "d"), "d") << content;
        EXPECT_FALSE(catalog->Loaded());
        EXPECT_EQ(catalog->LanguageId(), 1033);
        EXPECT_EQ(catalog->LanguageName(), "English");
    }
}

TEST_F(StringCatalogTest, CodePageWithoutDigitsIsUsableAsZero) {
    WriteLanguageFile(1041,
                      "[settings]\r\nCodePage=abc\r\nLanguage=Nihongo\r\n"
                      "[strings]\r\n10000=Konnichiwa\\n\r\n");
    UseFolder(1041);
    EXPECT_EQ(catalog->GetString(10000, "d"), "Konnichiwa\n");
    EXPECT_TRUE(catalog->Loaded());
    EXPECT_EQ(catalog->LanguageId(), 0);
    EXPECT_EQ(catalog->LanguageName(), "Nihongo");
    EXPECT_EQ(catalog->FontFace(), "Tahoma");
    EXPECT_EQ(catalog->FontHeight(), 8);
}

TEST_F(StringCatalogTest, LanguageIdOnlyCountsBeforeTheFirstLookup) {
    WriteLanguageFile(1041, std::string(kSettings) + "[strings]\n10000=Japanese\n");
    UseFolder(1033);
    EXPECT_EQ(catalog->GetString(10000, "d"), "d");
    catalog->SetLanguageId(1041);
    EXPECT_EQ(catalog->GetString(10000, "d"), "d");

    catalog = &StringCatalog::ResetInstance(session);
    UseFolder(1033);
    catalog->SetLanguageId(1041);
    EXPECT_EQ(catalog->GetString(10000, "d"), "Japanese");
}

TEST_F(StringCatalogTest, TeardownReturnsDefaultsAndNeverLoads) {
    WriteLanguageFile(1033, std::string(kSettings) + "[strings]\n10000=Hello\n");
    UseFolder(1033);
    EXPECT_EQ(catalog->GetString(10000, "d"), "Hello");
    catalog->TearDown();
    EXPECT_EQ(catalog->GetString(10000, "d"), "d");

    catalog = &StringCatalog::ResetInstance(session);
    UseFolder(1033);
    catalog->TearDown();
    EXPECT_EQ(catalog->GetString(10000, "d"), "d");
    EXPECT_FALSE(catalog->Loaded());
}

TEST_F(StringCatalogTest, UnsetFolderAndNameComeFromTheExecutable) {
    session.executablePath = "C:\\???\\Tool.beta.exe";  // the ANSI call has no say here
    session.executablePathUtf8 = "C:\\App\\Tool.beta.exe";
    session.userLangId = 2052;
    EXPECT_EQ(catalog->GetString(1, "d"), "d");
    EXPECT_EQ(catalog->LanguageFolder(), "C:\\App");
    EXPECT_EQ(catalog->BaseName(), "Tool.beta");
    EXPECT_EQ(LanguageFilePath("C:\\App", "Tool.beta", 2052), "C:\\App\\Tool.beta_2052.lng");
    EXPECT_EQ(std::count(session.calls.begin(), session.calls.end(), "ExecutablePathUtf8"), 1);
    EXPECT_EQ(catalog->GetString(2, "e"), "e");
    EXPECT_EQ(std::count(session.calls.begin(), session.calls.end(), "ExecutablePathUtf8"), 1)
        << "the load runs once";
}

TEST_F(StringCatalogTest, UnusableExecutablePathMeansDefaults) {
    for (std::optional<std::string> path :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("Kestrove.exe")}) {
        session.executablePath = path;
        catalog = &StringCatalog::ResetInstance(session);
        EXPECT_EQ(catalog->GetString(10000, "Can not initialize!"), "Can not initialize!");
        EXPECT_TRUE(catalog->LoadAttempted());
        EXPECT_FALSE(catalog->Loaded());
    }
}

TEST(LanguageFilePath, ComposesFolderNameAndUnsignedIdentifier) {
    EXPECT_EQ(LanguageFilePath("C:\\Tools\\lang\\", "Kestrove", 2052),
              "C:\\Tools\\lang\\Kestrove_2052.lng");
    EXPECT_EQ(LanguageFilePath("C:\\Tools\\lang", "Kestrove", -5),
              "C:\\Tools\\lang\\Kestrove_4294967291.lng");
    EXPECT_EQ(FormatKey(12015), "12015");
    EXPECT_EQ(FormatKey(-7), "-7");
}

}  // namespace
}  // namespace kestrove::i18n

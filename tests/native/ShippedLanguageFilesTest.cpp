// The language files we ship, read the way the program reads them, against the table of
// texts: the English file gives exactly the built-in English, and every translation covers
// every key, so a text that is added, renumbered or reworded cannot leave a file behind.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "i18n/LanguageFile.h"
#include "i18n/StringCatalog.h"
#include "i18n/Texts.h"

namespace kestrove::i18n {
namespace {

const std::string kLangFolder = std::string(KESTROVE_SOURCE_DIR) + "/lang/";

// The [strings] entries of a shipped file with their escapes resolved. A file the program
// would not use at all fails here, and its texts then count as missing.
std::map<std::string, std::string> ReadShippedStrings(const std::string& name) {
    LanguageFile file;
    if (!file.Load(kLangFolder + name)) {
        ADD_FAILURE() << name << ": missing from " << kLangFolder << " or rejected by the reader";
        return {};
    }
    if (!ReadSettings(file)) {
        ADD_FAILURE() << name << ": the program ignores it ([settings] or [strings] unusable)";
        return {};
    }
    return file.FindSection("strings")->Entries();
}

std::map<std::string, const Text*> TableByKey() {
    std::map<std::string, const Text*> table;
    for (const Text& text : text::kAll) table.emplace(FormatKey(text.id), &text);
    return table;
}

TEST(TextTable, GivesEachIdentifierOnce) {
    std::set<std::int32_t> seen;
    for (const Text& text : text::kAll) {
        EXPECT_TRUE(seen.insert(text.id).second)
            << "i18n/Texts.h lists identifier " << text.id << " twice";
    }
}

// The language-file checkers hold every file to what the table says a text must hold, the
// English file included, so what it says must fit the English beside it.
TEST(TextTable, SaysWhatItsEnglishHolds) {
    for (const Text& text : text::kAll) {
        EXPECT_EQ(text.english.find("%s") != std::string_view::npos, text.oneStringPattern)
            << "text " << text.id << ": a pattern, and only a pattern, has a %s";
        if (text.english.ends_with(' ')) {
            EXPECT_TRUE(text.mayEndInBlank) << "text " << text.id << " ends in a blank";
        }
    }
}

TEST(ShippedLanguageFiles, EnglishFileHoldsExactlyTheBuiltInEnglish) {
    const std::string name = "Kestrove_1033.lng";
    const std::map<std::string, std::string> strings = ReadShippedStrings(name);
    const std::map<std::string, const Text*> table = TableByKey();

    for (const auto& [key, text] : table) {
        const auto entry = strings.find(key);
        if (!text->inEnglishFile) {
            if (entry != strings.end()) {
                ADD_FAILURE() << name << ": key " << key << " must stay out of the English file, "
                              << "but it holds \"" << entry->second << "\"";
            }
        } else if (entry == strings.end()) {
            ADD_FAILURE() << name << ": missing key " << key << " (\"" << text->english << "\")";
        } else {
            EXPECT_EQ(entry->second, text->english)
                << name << ": key " << key << " differs from the built-in English";
        }
    }
    for (const auto& [key, value] : strings) {
        if (!table.contains(key)) {
            ADD_FAILURE() << name << ": extra key " << key << " (\"" << value
                          << "\") is not in i18n/Texts.h";
        }
    }
}

TEST(ShippedLanguageFiles, TranslationsCoverEveryKeyAndNoOther) {
    const std::map<std::string, const Text*> table = TableByKey();
    for (const std::string name : {"Kestrove_2052.lng", "Kestrove_1028.lng"}) {
        const std::map<std::string, std::string> strings = ReadShippedStrings(name);
        for (const auto& [key, text] : table) {
            if (!strings.contains(key)) {
                ADD_FAILURE() << name << ": missing key " << key << " (English \"" << text->english
                              << "\")";
            }
        }
        for (const auto& [key, value] : strings) {
            if (!table.contains(key)) {
                ADD_FAILURE() << name << ": extra key " << key << " is not in i18n/Texts.h";
            }
        }
    }
}

}  // namespace
}  // namespace kestrove::i18n

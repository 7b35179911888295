// Re-texting a dialog on a fake window tree: which windows are visited, and that only the
// texts the language file gives are written, every other window left untouched.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>

#include "i18n/TranslateDialog.h"
#include "tests/fakes/FakeWindowTree.h"
#include "tests/native/CatalogFixture.h"

namespace kestrove::i18n {
namespace {

using platform::WindowRef;

// The main dialog's shape, plus an icon static, a grandchild and an id-0 child that must be
// left alone, each under a short name the cases use.
class TranslateDialogTest : public kestrove::testing::CatalogFixture {
  protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        dialog = windows.Add(0, 0, "#32770", "Kestrove");
        named["caption"] = dialog;
        named["header"] = windows.Add(dialog, 1000, "Static", "");
        named["exit"] = windows.Add(dialog, 1001, "Button", "&Exit");
        named["progress"] = windows.Add(dialog, 1002, "msctls_progress32", "Progress1");
        named["log"] = windows.Add(dialog, 1003, "Edit", "");
        named["repair"] = windows.Add(dialog, 1004, "BUTTON", "&Repaire");
        named["initialize"] = windows.Add(dialog, 1005, "button", "&Initialize");
        named["icon"] = windows.Add(dialog, 65535, "STATIC", "");
        named["unnamed"] = windows.Add(dialog, 0, "Static", "no id");
        named["nested"] = windows.Add(named["exit"], 1006, "Static", "nested");
    }
    std::map<std::string, std::string> Texts() const {
        std::map<std::string, std::string> texts;
        for (const auto& [name, window] : named) texts[name] = windows.At(window).text;
        return texts;
    }
    std::vector<std::string> NamesSet() const {
        std::vector<std::string> names;
        for (WindowRef window : windows.textsSet) {
            for (const auto& [name, w] : named) {
                if (w == window) names.push_back(name);
            }
        }
        return names;
    }

    fakes::FakeWindowTree windows;
    WindowRef dialog{};
    std::map<std::string, WindowRef> named;
};

const std::map<std::string, std::string> kTemplateTexts = {
    {"caption", "Kestrove"},       {"header", ""}, {"exit", "&Exit"},
    {"progress", "Progress1"},     {"log", ""},    {"repair", "&Repaire"},
    {"initialize", "&Initialize"}, {"icon", ""},   {"unnamed", "no id"},
    {"nested", "nested"},
};

struct Case {
    const char* name;
    // The [strings] lines of the language file; none means no file at all.
    std::optional<std::string> strings;
    // The windows written, in visiting order, and what differs from the template texts.
    std::vector<std::string> set;
    std::map<std::string, std::string> changed;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"no_file", std::nullopt, {}, {}},
    {"file_without_these_keys", "9999=other\n", {}, {}},
    {"caption_and_buttons",
     "102=Token tool\n1001=Quit\n1005=\n",
     {"caption", "exit", "initialize"},
     {{"caption", "Token tool"}, {"exit", "Quit"}, {"initialize", ""}}},
    // Edits and progress bars are not translated; id 0 is never looked up; only direct
    // children are visited.
    {"other_classes_and_depths_ignored", "1002=bar\n1003=log\n0=zero\n1006=deep\n", {}, {}},
    // Image statics are written only when the file names them (the window layer then keeps
    // the picture when the text is the one it has).
    {"image_statics_only_by_entry",
     "1000=header\n65535=icon\n",
     {"header", "icon"},
     {{"header", "header"}, {"icon", "icon"}}},
    {"escaped_line_break", "1004=two\\nlines\n", {"repair"}, {{"repair", "two\nlines"}}},
};

class TranslateDialogCases : public TranslateDialogTest,
                             public ::testing::WithParamInterface<Case> {};

TEST_P(TranslateDialogCases, WritesOnlyTheTextsTheFileGives) {
    const Case& c = GetParam();
    if (c.strings) {
        WriteLanguageFile(1033,
                          std::string(kestrove::testing::kSettings) + "[strings]\n" + *c.strings);
    }
    UseFolder(1033);
    TranslateDialog(catalog, windows, dialog, 102);
    EXPECT_EQ(NamesSet(), c.set);
    std::map<std::string, std::string> expected = kTemplateTexts;
    for (const auto& [name, text] : c.changed) expected[name] = text;
    EXPECT_EQ(Texts(), expected);
}

INSTANTIATE_TEST_SUITE_P(TranslateDialog, TranslateDialogCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslateDialogTest, LongTextsWithoutAnEntryStayWhole) {
    UseFolder(1033);
    windows.SetText(named["exit"], std::string(300, 'x'));
    windows.textsSet.clear();
    TranslateDialog(catalog, windows, dialog, 102);
    EXPECT_EQ(windows.At(named["exit"]).text, std::string(300, 'x'));
    EXPECT_TRUE(windows.textsSet.empty());
}

TEST_F(TranslateDialogTest, NullOrStaleWindowDoesNothing) {
    WriteLanguageFile(1033, std::string(kestrove::testing::kSettings) + "[strings]\n102=x\n");
    ASSERT_TRUE(UseFolder(1033));
    TranslateDialog(catalog, windows, 0, 102);
    windows.Destroy(dialog);
    TranslateDialog(catalog, windows, dialog, 102);
    EXPECT_TRUE(windows.textsSet.empty());
}

}  // namespace
}  // namespace kestrove::i18n

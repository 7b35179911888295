// Re-texting a dialog on a fake window tree: which windows are visited, which texts change,
// and how long a text may be.

#include <gtest/gtest.h>

#include "i18n/TranslateDialog.h"
#include "tests/fakes/FakeWindowTree.h"
#include "tests/native/CatalogFixture.h"

namespace kestrove::i18n {
namespace {

using platform::WindowRef;

class TranslateDialogTest : public kestrove::testing::CatalogFixture {
  protected:
    // The main dialog's shape, plus a grandchild and an id-0 child that must be left alone.
    void SetUp() override {
        CatalogFixture::SetUp();
        dialog = windows.Add(0, 0, "#32770", "Kestrove");
        header = windows.Add(dialog, 1000, "Static", "");
        exitButton = windows.Add(dialog, 1001, "Button", "&Exit");
        progress = windows.Add(dialog, 1002, "msctls_progress32", "Progress1");
        log = windows.Add(dialog, 1003, "Edit", "");
        repair = windows.Add(dialog, 1004, "BUTTON", "&Repaire");
        initialize = windows.Add(dialog, 1005, "button", "&Initialize");
        unnamed = windows.Add(dialog, 0, "Static", "no id");
        nested = windows.Add(exitButton, 1006, "Static", "nested");
    }

    fakes::FakeWindowTree windows;
    WindowRef dialog{}, header{}, exitButton{}, progress{}, log{}, repair{}, initialize{},
        unnamed{}, nested{};
};

TEST_F(TranslateDialogTest, WithoutFileKeepsTextsButSetsEveryVisitedControl) {
    UseFolder(1033);
    TranslateDialog(*catalog, windows, dialog, 102);
    EXPECT_EQ(windows.textsSet,
              (std::vector<WindowRef>{dialog, header, exitButton, repair, initialize}));
    EXPECT_EQ(windows.At(dialog).text, "Kestrove");
    EXPECT_EQ(windows.At(exitButton).text, "&Exit");
    EXPECT_EQ(windows.At(repair).text, "&Repaire");
    EXPECT_EQ(windows.At(initialize).text, "&Initialize");
}

TEST_F(TranslateDialogTest, FileTextsReplaceCaptionAndButtonsOnly) {
    WriteLanguageFile(1033, std::string(kestrove::testing::kSettings) +
                                "[strings]\n102=Token tool\n1001=Quit\n1002=bar\n1003=log\n"
                                "1005=\n0=zero\n1006=deep\n");
    UseFolder(1033);
    TranslateDialog(*catalog, windows, dialog, 102);
    EXPECT_EQ(windows.At(dialog).text, "Token tool");
    EXPECT_EQ(windows.At(exitButton).text, "Quit");
    EXPECT_EQ(windows.At(repair).text, "&Repaire");
    EXPECT_EQ(windows.At(initialize).text, "") << "an empty value empties the text";
    EXPECT_EQ(windows.At(progress).text, "Progress1");
    EXPECT_EQ(windows.At(log).text, "");
    EXPECT_EQ(windows.At(unnamed).text, "no id");
    EXPECT_EQ(windows.At(nested).text, "nested") << "only direct children";
}

TEST_F(TranslateDialogTest, LongTextsAreCutToTheBuffer) {
    UseFolder(1033);
    windows.SetText(exitButton, std::string(300, 'x'));
    TranslateDialog(*catalog, windows, dialog, 102);
    EXPECT_EQ(windows.At(exitButton).text, std::string(259, 'x'));
}

TEST_F(TranslateDialogTest, NullOrStaleWindowDoesNothingNotEvenTheLoad) {
    UseFolder(1033);
    TranslateDialog(*catalog, windows, 0, 102);
    windows.Destroy(dialog);
    TranslateDialog(*catalog, windows, dialog, 102);
    EXPECT_TRUE(windows.textsSet.empty());
    EXPECT_FALSE(catalog->LoadAttempted());
}

}  // namespace
}  // namespace kestrove::i18n

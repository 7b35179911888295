// The real main dialog under Wine, in-process: template texts, re-texting from a language
// file, the header picture surviving it, the system menu, and appending to the log.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "app/win32/MainDialog.h"
#include "i18n/StringCatalog.h"
#include "i18n/TranslateDialog.h"
#include "res/resource.h"
#include "tests/win32/CatalogFolder.h"
#include "tools/driving/Dialogs.h"

namespace kestrove::app {
namespace {

using driving::Text;

// Runs the real main dialog and calls `check` once it is initialised, then ends it.
class ProbedMainDialog : public MainDialog {
  public:
    // Builds the real MainDialog from the test machine's view, the given catalog and the test
    // decoder, passing 0 as its last argument; the check is moved in and kept until OnInitDialog.
    ProbedMainDialog(std::function<void(ProbedMainDialog&)> check, const i18n::StringCatalog& texts)
        : MainDialog(testing::TestMachine().View(), texts, testing::TestDecoder(), 0),
          check(std::move(check)) {}

  protected:
    BOOL OnInitDialog() override {
        // The base initialisation runs first, so the check sees the dialog after texts, menu items
        // and icons have all been applied.
        const BOOL result = MainDialog::OnInitDialog();
        check(*this);
        // Ending from inside initialisation stops the modal loop before any input can arrive, so
        // DoModal returns IDCANCEL without a button being pressed.
        EndDialog(IDCANCEL);
        // The base's result is passed on unchanged, so focus is handled the way MainDialog chose
        // and not the way this probe would.
        return result;
    }

  private:
    std::function<void(ProbedMainDialog&)> check;
};

using MainDialogTest = testing::CatalogFolderTest;

HBITMAP HeaderImage(HWND dialog) {
    // STM_GETIMAGE asks the header static which bitmap it shows; null means re-texting the control
    // lost the picture.
    return reinterpret_cast<HBITMAP>(
        SendDlgItemMessageA(dialog, IDC_HEADER, STM_GETIMAGE, IMAGE_BITMAP, 0));
}

TEST_F(MainDialogTest, WithoutLanguageFileShowsTemplateTextsAndAboutItem) {
    // Set inside the check, so a check that never ran fails the test instead of passing with none
    // of its expectations tried.
    bool ran = false;
    ProbedMainDialog dialog(
        [&](ProbedMainDialog& d) {
            ran = true;
            HWND w = d.Handle();
            EXPECT_EQ(Text(w), "Kestrove");
            EXPECT_EQ(Text(d.Item(IDC_EXIT)), "&Exit");
            EXPECT_EQ(Text(d.Item(IDC_REPAIR)), "&Repaire");
            EXPECT_EQ(Text(d.Item(IDC_INITIALIZE)), "&Initialize");
            EXPECT_EQ(Text(d.Item(IDC_PROGRESS)), "Progress1");

            HBITMAP header = HeaderImage(w);
            ASSERT_NE(header, nullptr) << "the header picture survives re-texting";
            BITMAP info{};
            GetObjectA(header, sizeof(info), &info);
            EXPECT_EQ(info.bmWidth, 323);
            EXPECT_EQ(info.bmHeight, 102);

            // FALSE returns the window's own copy of the system menu, the one the dialog appended
            // its items to, not a fresh default menu.
            HMENU menu = GetSystemMenu(w, FALSE);
            ASSERT_NE(menu, nullptr);
            const int count = GetMenuItemCount(menu);
            ASSERT_GE(count, 2);
            char item[64] = {};
            GetMenuStringA(menu, IDM_ABOUTBOX, item, sizeof(item), MF_BYCOMMAND);
            EXPECT_STREQ(item, "About Ostermere");
            // After a separator, before the token items (DialogsTest.cpp has the whole order).
            EXPECT_EQ(GetMenuItemID(menu, count - 3), static_cast<UINT>(IDM_ABOUTBOX));
            EXPECT_EQ(GetMenuState(menu, count - 4, MF_BYPOSITION) & MF_SEPARATOR,
                      static_cast<UINT>(MF_SEPARATOR));

            // Both icon sizes must be set, and WM_QUERYDRAGICON must hand back the same handle as
            // the big icon.
            EXPECT_NE(SendMessageA(w, WM_GETICON, ICON_BIG, 0), 0);
            EXPECT_NE(SendMessageA(w, WM_GETICON, ICON_SMALL, 0), 0);
            EXPECT_EQ(SendMessageA(w, WM_QUERYDRAGICON, 0, 0),
                      SendMessageA(w, WM_GETICON, ICON_BIG, 0));
            EXPECT_EQ(d.captionText, "Ostermere");
        },
        catalog);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(ran);
}

TEST_F(MainDialogTest, LanguageFileRetextsDialogAndCanDropTheAboutItem) {
    // Entries are id=text lines ending in CRLF; id 100 with an empty text is what removes the
    // About item checked below.
    WriteLanguageFile("102=Token tool\r\n1001=Quit\r\n1002=bar\r\n100=\r\n");
    ProbedMainDialog dialog(
        [&](ProbedMainDialog& d) {
            HWND w = d.Handle();
            EXPECT_EQ(Text(w), "Token tool");
            EXPECT_EQ(Text(d.Item(IDC_EXIT)), "Quit");
            EXPECT_EQ(Text(d.Item(IDC_REPAIR)), "&Repaire");
            EXPECT_EQ(Text(d.Item(IDC_PROGRESS)), "Progress1");
            EXPECT_NE(HeaderImage(w), nullptr);
            EXPECT_EQ(d.captionText, "Token tool");
            HMENU menu = GetSystemMenu(w, FALSE);
            char item[64] = {};
            EXPECT_EQ(GetMenuStringA(menu, IDM_ABOUTBOX, item, sizeof(item), MF_BYCOMMAND), 0)
                << "an empty text 100 means no About item";
            // With About gone the separator moves up to third from last, still directly before the
            // two token items.
            EXPECT_EQ(GetMenuState(menu, GetMenuItemCount(menu) - 3, MF_BYPOSITION) & MF_SEPARATOR,
                      static_cast<UINT>(MF_SEPARATOR))
                << "the token items keep their separator";
        },
        catalog);
    dialog.DoModal();
}

TEST_F(MainDialogTest, AppendLogAlwaysAddsAtTheVeryEnd) {
    ProbedMainDialog dialog(
        [&](ProbedMainDialog& d) {
            HWND log = d.Item(IDC_LOG);
            SetWindowTextA(log, "typed by the user");
            // A selection in the middle of the log must not be replaced: AppendLog has to move to
            // the end before inserting, whatever is selected.
            SendMessageA(log, EM_SETSEL, 3, 8);  // a selection in the middle
            d.AppendLog("Check files: ");
            d.AppendLog("successfully!");
            d.AppendLog("\r\n");
            // A collapsed caret at 5 likewise must not become the insertion point; every piece is
            // expected after the user's own text.
            SendMessageA(log, EM_SETSEL, 5, 5);  // the caret in the middle
            d.AppendLog("next");
            EXPECT_EQ(Text(log), "typed by the userCheck files: successfully!\r\nnext");
        },
        catalog);
    dialog.DoModal();
}

TEST(TranslateDialogWin32, NullAndDestroyedWindowsAreIgnored) {
    const platform::Machine machine = testing::TestMachine().View();
    const i18n::StringCatalog catalog;
    // A zero window reference has to be ignored, since there is no dialog to re-text.
    i18n::TranslateDialog(catalog, machine.windows, 0, IDD_MAIN);
    HWND window =
        CreateWindowExA(0, "STATIC", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // The handle is destroyed before use, so TranslateDialog has to check that it still names a
    // window before writing anything to it.
    DestroyWindow(window);
    i18n::TranslateDialog(catalog, machine.windows, reinterpret_cast<platform::WindowRef>(window),
                          IDD_MAIN);  // must neither crash nor write to a reused handle
}

}  // namespace
}  // namespace kestrove::app

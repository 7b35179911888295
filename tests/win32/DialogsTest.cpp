// The About and confirmation dialogs and the main dialog's token prompts, in-process under
// Wine: texts from the templates and the language file, who owns each window and what is
// disabled meanwhile, message box captions and icons, and the wait window drawn at once.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/win32/AboutDialog.h"
#include "app/win32/MainDialog.h"
#include "app/win32/MessageDialog.h"
#include "common/Placement.h"
#include "res/resource.h"
#include "tests/win32/CatalogFolder.h"
#include "tests/win32/Probe.h"
#include "tools/driving/Dialogs.h"

namespace kestrove::app {
namespace {

using driving::Text;
using driving::WideText;
using testing::Probed;
using testing::TestMachine;

// The template's own warning text, expected whenever the language file has no entry for the
// warning label.
const std::string kWarning =
    "Warning: You've selected the initialization operation. This operation will delete all the "
    "certificates in the USBKey and reset the USBKey name to default value. Once the operation "
    "is done, there will be no way to recover!";

using testing::OwnedDialogTest;

using About = Probed<AboutDialog>;
using Confirmation = Probed<MessageDialog>;

TEST_F(OwnedDialogTest, AboutKeepsItsChineseTemplateTextsOnAnEnglishSystem) {
    // Code page 1252 cannot hold the Chinese template texts, so reading them through ANSI calls
    // would give "?"; the wide reads below catch any such round trip.
    ASSERT_EQ(GetACP(), 1252u) << "the case where an ANSI round trip turns them into \"?\"";
    About about(
        [&](About& d) {
            HWND w = d.Handle();
            EXPECT_EQ(WideText(w), L"\u5173\u4e8e Kestrove");
            EXPECT_EQ(WideText(GetDlgItem(w, IDOK)), L"\u786e\u5b9a");
            EXPECT_EQ(Text(GetDlgItem(w, IDC_ABOUT_NAME)), "Kestrove");
            EXPECT_EQ(Text(GetDlgItem(w, IDC_ABOUT_VERSION)), "Version 1.0");
            EXPECT_EQ(Text(GetDlgItem(w, IDC_ABOUT_NOTICE)), "USBKey check and token tools");
            // The template's static with id 0xFFFF has to be showing the program's icon, not an
            // empty picture.
            EXPECT_NE(SendMessageW(GetDlgItem(w, 0xFFFF), STM_GETICON, 0, 0), 0)
                << "the program's icon is shown";
            EXPECT_EQ(GetWindow(w, GW_OWNER), owner);
            EXPECT_FALSE(IsWindowEnabled(owner));
            EXPECT_EQ(GetFocus(), GetDlgItem(w, IDOK));
            // Pressing OK from inside the check ends the dialog, so DoModal returns IDOK without
            // any other input.
            driving::Press(w, IDOK);
        },
        owner, catalog);
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(OwnedDialogTest, AboutTakesTheLanguageFilesTexts) {
    WriteLanguageFile("100=About the token tool\r\n1=Close\r\n1007=Version 1.0.3\r\n");
    About about(
        [&](About& d) {
            HWND w = d.Handle();
            EXPECT_EQ(Text(w), "About the token tool");
            EXPECT_EQ(Text(GetDlgItem(w, IDOK)), "Close");
            EXPECT_EQ(Text(GetDlgItem(w, IDC_ABOUT_VERSION)), "Version 1.0.3");
            EXPECT_EQ(Text(GetDlgItem(w, IDC_ABOUT_NAME)), "Kestrove");
            EXPECT_NE(SendMessageW(GetDlgItem(w, 0xFFFF), STM_GETICON, 0, 0), 0);
        },
        owner, catalog);
    about.DoModal();
}

TEST_F(OwnedDialogTest, ConfirmationShowsCaptionOneHundredTwoAndTheWarning) {
    struct Case {
        const char* strings;
        const char* caption;
        const std::string warning;
        const char* ok;
    };
    // Each case is a language file and what it must produce; an empty file leaves every template
    // text, the warning included.
    const Case cases[] = {
        {"", "Ostermere", kWarning, "OK"},
        // 132 is translated first and then overwritten by 102.
        {"132=Confirmation\r\n1010=Careful!\r\n1=Yes\r\n", "Ostermere", "Careful!", "Yes"},
        {"102=Token tool\r\n132=Confirmation\r\n", "Token tool", kWarning, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings);
        // The language file is rewritten on each pass, so no case leaks its texts into the next.
        WriteLanguageFile(c.strings);
        Confirmation dialog(
            [&](Confirmation& d) {
                HWND w = d.Handle();
                EXPECT_EQ(Text(w), c.caption);
                EXPECT_EQ(Text(GetDlgItem(w, IDC_WARNING_TEXT)), c.warning);
                EXPECT_EQ(Text(GetDlgItem(w, IDOK)), c.ok);
                EXPECT_EQ(Text(GetDlgItem(w, IDCANCEL)), "Cancel");
                // The warning icon static must still show its icon after the label has taken over
                // its neighbour.
                EXPECT_NE(SendMessageW(GetDlgItem(w, IDC_WARNING_ICON), STM_GETICON, 0, 0), 0);
                // The warning label has taken over the static: its messages no longer go
                // straight to the static's own procedure.
                HWND label = GetDlgItem(w, IDC_WARNING_TEXT);
                EXPECT_NE(GetWindowLongPtrW(label, GWLP_WNDPROC),
                          static_cast<LONG_PTR>(GetClassLongPtrW(label, GCLP_WNDPROC)));
                EXPECT_EQ(GetWindow(w, GW_OWNER), owner);
                EXPECT_FALSE(IsWindowEnabled(owner));
            },
            owner, catalog);
        dialog.DoModal();
    }
}

TEST_F(OwnedDialogTest, ConfirmationEndsWithOkOnlyForEnterOrOk) {
    struct Case {
        const char* what;
        void (*act)(HWND dialog);
        INT_PTR result;
    };
    const Case cases[] = {
        {"Enter", [](HWND) { driving::PostKey(GetFocus(), VK_RETURN); }, IDOK},
        {"OK", [](HWND w) { driving::Press(w, IDOK); }, IDOK},
        {"Esc", [](HWND) { driving::PostKey(GetFocus(), VK_ESCAPE); }, IDCANCEL},
        {"Cancel", [](HWND w) { driving::Press(w, IDCANCEL); }, IDCANCEL},
        {"close box", [](HWND w) { PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        Confirmation dialog(
            [&](Confirmation& d) {
                EXPECT_EQ(GetFocus(), GetDlgItem(d.Handle(), IDOK)) << "OK is the default";
                c.act(d.Handle());
            },
            owner, catalog);
        // The case's name is attached so a failing pass tells which way of ending went wrong.
        EXPECT_EQ(dialog.DoModal(), c.result) << c.what;
    }
}

// The real main dialog, looked at once it is initialised and on screen.
class ProbedMain : public Probed<MainDialog> {
  public:
    // Passes the check to Probed and hands the remaining arguments to MainDialog, set up the same
    // way as in the translation tests.
    ProbedMain(std::function<void(Probed<MainDialog>&)> check, const i18n::StringCatalog& texts)
        : Probed<MainDialog>(std::move(check), TestMachine().View(), texts, testing::TestDecoder(),
                             0) {}
};

using MainPromptsTest = testing::CatalogFolderTest;

TEST_F(MainPromptsTest, MessagesAreOwnedByTheMainDialogWithItsCaptionAndTheirIcon) {
    WriteLanguageFile("102=Token tool\r\n");
    ProbedMain main(
        [&](Probed<MainDialog>& d) {
            struct Case {
                token::MessageIcon icon;
                const char* expected;
            };
            for (const Case& c : {Case{token::MessageIcon::Error, "error"},
                                  Case{token::MessageIcon::Information, "information"}}) {
                // A fresh BoxAnswer for each icon, so what the first box recorded cannot satisfy
                // the second case.
                testing::BoxAnswer box;
                d.ShowMessage("What happened", c.icon);
                const driving::MessageBoxView& seen = box.Seen();
                EXPECT_EQ(seen.owner, d.Handle());
                EXPECT_EQ(seen.caption, "Token tool");
                EXPECT_EQ(seen.text, "What happened");
                EXPECT_STREQ(box.icon, c.expected);
                // One button means the box offers OK alone, for errors and information alike.
                EXPECT_EQ(box.buttons, 1) << "OK only";
            }
        },
        catalog);
    main.DoModal();
}

TEST_F(MainPromptsTest, ConfirmationAndPinDialogAreOwnedByTheMainDialogWhichWaits) {
    ProbedMain main(
        [&](Probed<MainDialog>& d) {
            // Confirm and the PIN prompts run modally on this thread, so answering them falls to
            // another thread. OtherThread finds a window of this process holding the named
            // control, runs the look step on it, then the action, and Join hands back the window
            // it found or null.
            const DWORD pid = GetCurrentProcessId();
            HWND seenOwner = nullptr;
            bool mainEnabled = true;
            const auto look = [&](HWND w) {
                seenOwner = GetWindow(w, GW_OWNER);
                // Read while the prompt is still showing, which is the only time the main dialog
                // must be disabled.
                mainEnabled = IsWindowEnabled(d.Handle()) != FALSE;
            };
            {
                testing::OtherThread person(
                    [&] { return driving::WaitForDialogWith(pid, IDC_WARNING_TEXT, 5000); }, look,
                    [](HWND w) { driving::Press(w, IDOK); });
                EXPECT_TRUE(d.Confirm());
                // A null result would mean the prompt never appeared, so Confirm must have ended
                // for some other reason.
                EXPECT_NE(person.Join(), nullptr);
                EXPECT_EQ(seenOwner, d.Handle());
                EXPECT_FALSE(mainEnabled);
            }
            {
                testing::OtherThread person(
                    [&] { return driving::WaitForDialogWith(pid, IDC_WARNING_TEXT, 5000); }, {},
                    [](HWND w) { driving::Press(w, IDCANCEL); });
                EXPECT_FALSE(d.Confirm());
            }
            {
                std::string caption;
                testing::OtherThread person(
                    [&] { return driving::WaitForDialogWith(pid, IDC_NEW_PIN, 5000); },
                    [&](HWND w) {
                        look(w);
                        caption = Text(w);
                        // Both fields hold the same PIN, so the prompt accepts it and AskNewPin
                        // returns it.
                        SetWindowTextA(GetDlgItem(w, IDC_NEW_PIN), "k3y9Qm");
                        SetWindowTextA(GetDlgItem(w, IDC_CONFIRM_PIN), "k3y9Qm");
                    },
                    [](HWND w) { driving::Press(w, IDOK); });
                common::Secret pin;
                EXPECT_TRUE(d.AskNewPin("Given caption", pin));
                EXPECT_EQ(pin.Text(), "k3y9Qm");
                // The caption is written by the other thread; it is compared only after Join, once
                // that thread has finished.
                person.Join();
                EXPECT_EQ(caption, "Given caption");
                EXPECT_EQ(seenOwner, d.Handle());
                EXPECT_FALSE(mainEnabled);
            }
            {
                testing::OtherThread person(
                    [&] { return driving::WaitForDialogWith(pid, IDC_NEW_PIN, 5000); }, {},
                    [](HWND w) { driving::Press(w, IDCANCEL); });
                common::Secret pin;
                EXPECT_FALSE(d.AskNewPin("Given caption", pin));
                // A cancelled prompt must leave the output empty instead of keeping text typed
                // before the cancel.
                EXPECT_TRUE(pin.Empty());
            }
            // After four prompts, accepted and cancelled alike, the main dialog is enabled once
            // more.
            EXPECT_TRUE(IsWindowEnabled(d.Handle()));
        },
        catalog);
    main.DoModal();
}

TEST_F(MainPromptsTest, AboutItemOpensTheAboutDialogOwnedByTheMainDialog) {
    ProbedMain main(
        [&](Probed<MainDialog>& d) {
            HWND seenOwner = nullptr;
            bool mainEnabled = true;
            std::wstring caption;
            testing::OtherThread person(
                [] {
                    return driving::WaitForDialogWith(GetCurrentProcessId(), IDC_ABOUT_NAME, 5000);
                },
                [&](HWND w) {
                    seenOwner = GetWindow(w, GW_OWNER);
                    mainEnabled = IsWindowEnabled(d.Handle()) != FALSE;
                    caption = WideText(w);
                },
                [](HWND w) { driving::Press(w, IDOK); });
            // The About dialog runs inside this send, so the send returns only after the other
            // thread has pressed OK.
            SendMessageA(d.Handle(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
            ASSERT_NE(person.Join(), nullptr) << "no About dialog";
            EXPECT_EQ(seenOwner, d.Handle());
            EXPECT_FALSE(mainEnabled);
            // The About caption reaches the main dialog's path unchanged, Chinese text included.
            EXPECT_EQ(caption, L"\u5173\u4e8e Kestrove");
            EXPECT_TRUE(IsWindowEnabled(d.Handle()));
        },
        catalog);
    main.DoModal();
}

// The end of the main window's system menu from the system's last item on (Close on Windows,
// Wine's own About after it): "-" for a separator, else the item's id and text; the system's
// item is "system".
std::vector<std::string> OwnMenuItems(HWND main) {
    // The system menu is scanned from its first item to its last.
    HMENU menu = GetSystemMenu(main, FALSE);
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT id = GetMenuItemID(menu, i);
        char text[128] = {};
        GetMenuStringA(menu, i, text, sizeof(text), MF_BYPOSITION);
        // Separators are checked before ids because a separator also has an id, which could
        // otherwise be taken for a system item.
        if ((GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) != 0) {
            items.push_back("-");
        } else if (id == IDM_ABOUTBOX || id == IDM_TOKEN_INFO || id == IDM_CHANGE_PIN) {
            items.push_back(std::to_string(id) + " " + text);
        } else {
            // Each item that is neither ours nor a separator restarts the list, so only what
            // follows the last system item remains; for Close, Wine's About, a separator and our
            // three items, the result is "system", "-" and our three.
            items.assign({"system"});
        }
    }
    return items;
}

TEST_F(MainPromptsTest, SystemMenuEndsWithAboutTokenInformationAndChangePin) {
    const struct {
        const char* strings;
        std::vector<std::string> items;
    } cases[] = {
        {"", {"system", "-", "16 About Ostermere", "32 Token information...", "48 Change PIN..."}},
        {"100=About the tool\r\n20001=Token details...\r\n20002=New PIN...\r\n",
         {"system", "-", "16 About the tool", "32 Token details...", "48 New PIN..."}},
        // Without About the token items still stand apart from the system's own.
        {"100=\r\n", {"system", "-", "32 Token information...", "48 Change PIN..."}},
    };
    for (const auto& c : cases) {
        WriteLanguageFile(c.strings);
        ProbedMain main(
            [&](Probed<MainDialog>& d) { EXPECT_EQ(OwnMenuItems(d.Handle()), c.items); }, catalog);
        main.DoModal();
    }
}

// Each token item runs its request, which binds the module first; this prefix has none, so
// each ends in the binding's message, owned by the main dialog. The system adds its own bits
// to the low four of a menu command.
TEST_F(MainPromptsTest, TokenItemsRunTheirRequests) {
    // IDM_TOKEN_INFO and IDM_CHANGE_PIN are 32 and 48, so these commands are 34 and 49; the dialog
    // has to mask off the low four bits to recognise them.
    for (const WPARAM command : {IDM_TOKEN_INFO | 2, IDM_CHANGE_PIN | 1}) {
        ProbedMain main(
            [&](Probed<MainDialog>& d) {
                testing::BoxAnswer box;
                SendMessageA(d.Handle(), WM_SYSCOMMAND, command, 0);
                const driving::MessageBoxView& seen = box.Seen();
                EXPECT_EQ(seen.owner, d.Handle()) << command;
                // No module can be bound with this prefix, so each request stops at the binding's
                // own failure message, owned by the main dialog.
                EXPECT_EQ(seen.text,
                          "Failed to load PKCS#11 library, please check your installation!")
                    << command;
            },
            catalog);
        main.DoModal();
    }
}

TEST_F(MainPromptsTest, ChangePinAndTokenInformationAreOwnedByTheMainDialogWhichWaits) {
    ProbedMain main(
        [&](Probed<MainDialog>& d) {
            const DWORD pid = GetCurrentProcessId();
            HWND seenOwner = nullptr;
            bool mainEnabled = true;
            std::string caption;
            const auto look = [&](HWND w) {
                seenOwner = GetWindow(w, GW_OWNER);
                mainEnabled = IsWindowEnabled(d.Handle()) != FALSE;
                caption = Text(w);
            };
            {
                testing::OtherThread person(
                    [&] { return driving::WaitForDialogWith(pid, IDC_CURRENT_PIN, 5000); },
                    [&](HWND w) {
                        look(w);
                        SetWindowTextA(GetDlgItem(w, IDC_CURRENT_PIN), "old-pin");
                        // Current, new and confirmation PINs are all filled in before OK, so
                        // AskPinChange returns both values.
                        SetWindowTextA(GetDlgItem(w, IDC_NEW_PIN), "k3y9Qm");
                        SetWindowTextA(GetDlgItem(w, IDC_CONFIRM_PIN), "k3y9Qm");
                    },
                    [](HWND w) { driving::Press(w, IDOK); });
                common::Secret current, pin;
                EXPECT_TRUE(d.AskPinChange("Given caption", current, pin));
                EXPECT_EQ(current.Text(), "old-pin");
                EXPECT_EQ(pin.Text(), "k3y9Qm");
                person.Join();
                EXPECT_EQ(caption, "Given caption");
                EXPECT_EQ(seenOwner, d.Handle());
                EXPECT_FALSE(mainEnabled);
            }
            {
                testing::OtherThread person(
                    [&] { return driving::WaitForDialogWith(pid, IDC_CURRENT_PIN, 5000); },
                    [](HWND w) { SetWindowTextA(GetDlgItem(w, IDC_CURRENT_PIN), "old-pin"); },
                    [](HWND w) { driving::Press(w, IDCANCEL); });
                common::Secret current, pin;
                EXPECT_FALSE(d.AskPinChange("Given caption", current, pin));
                // Cancelling after the current PIN was typed must leave both outputs empty, not
                // just the new one.
                EXPECT_TRUE(current.Empty());
                EXPECT_TRUE(pin.Empty());
            }
            {
                testing::OtherThread person(
                    [&] { return driving::WaitForDialogWith(pid, IDC_CERTIFICATES, 5000); }, look,
                    [](HWND w) { driving::Press(w, IDOK); });
                token::TokenDescription token;
                token.label = "Shown";
                // A single token with only a label set and a default time is enough to bring up
                // the information window.
                d.ShowTokenInformation({token}, token::UtcTime{});
                ASSERT_NE(person.Join(), nullptr) << "no token information";
                // The caption is the window's own "Token information", not one supplied by the
                // caller.
                EXPECT_EQ(caption, "Token information");
                EXPECT_EQ(seenOwner, d.Handle());
                EXPECT_FALSE(mainEnabled);
            }
            EXPECT_TRUE(IsWindowEnabled(d.Handle()));
        },
        catalog);
    main.DoModal();
}

TEST_F(MainPromptsTest, WaitWindowIsDrawnCentredOverTheMainDialogAndGoesAtTheEnd) {
    ProbedMain main(
        [&](Probed<MainDialog>& d) {
            // Something for the main dialog to repaint, as a message box closing would leave.
            InvalidateRect(d.Handle(), nullptr, TRUE);
            // ShowWait has to return without blocking; the wait window stays up until EndWait.
            d.ShowWait("Initializing...DO NOT remove the token!");
            HWND wait =
                driving::WaitForDialogWith(GetCurrentProcessId(), IDC_WAIT_TEXT, 0, IDC_NEW_PIN);
            ASSERT_NE(wait, nullptr);
            EXPECT_EQ(GetWindow(wait, GW_OWNER), d.Handle());
            EXPECT_EQ(Text(GetDlgItem(wait, IDC_WAIT_TEXT)),
                      "Initializing...DO NOT remove the token!");
            // WS_CAPTION is WS_BORDER together with WS_DLGFRAME; getting only WS_BORDER back means
            // a thin border and no title bar.
            EXPECT_EQ(GetWindowLongA(wait, GWL_STYLE) & WS_CAPTION, WS_BORDER)
                << "a border, no caption";
            // Both are painted before the call that will block the thread: nothing left to draw.
            EXPECT_FALSE(GetUpdateRect(wait, nullptr, FALSE));
            EXPECT_FALSE(GetUpdateRect(d.Handle(), nullptr, FALSE));

            RECT under{}, own{}, area{};
            GetWindowRect(d.Handle(), &under);
            GetWindowRect(wait, &own);
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
            // The expected corner comes from CenteredOver given the main dialog's rectangle, the
            // wait window's size and the work area, so the window must sit exactly where that
            // helper puts it.
            const common::Point expected = common::CenteredOver(
                {under.left, under.top, under.right, under.bottom}, own.right - own.left,
                own.bottom - own.top, {area.left, area.top, area.right, area.bottom});
            EXPECT_EQ((common::Point{own.left, own.top}), expected);

            d.EndWait();
            EXPECT_FALSE(IsWindow(wait));
            // Closing the wait window must also repaint what it covered, leaving nothing invalid
            // on the main dialog.
            EXPECT_FALSE(GetUpdateRect(d.Handle(), nullptr, FALSE)) << "the main dialog is redrawn";
        },
        catalog);
    main.DoModal();
}

}  // namespace
}  // namespace kestrove::app

// Every text of every window shown whole, in the language of the process's locale: the
// confirmation over a table of warnings (the shipped one, hostile lengths), and every static
// and button text of the PIN, About, wait, main, Change PIN and token information windows. Measured
// here with DrawText, with each control's own font, the way the controls draw.
//
// Runs once per shipped language, each under its locale (see cmake/Windows.cmake): the
// catalogue loads the shipped file of the process's ANSI code page from KESTROVE_LANG.

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/win32/AboutDialog.h"
#include "app/win32/MainDialog.h"
#include "app/win32/MessageDialog.h"
#include "res/resource.h"
#include "tests/win32/CatalogFolder.h"
#include "tests/win32/Probe.h"
#include "token/win32/PinDialog.h"
#include "token/win32/TokenInformationDialog.h"
#include "token/win32/WaitDialog.h"

namespace kestrove::app {
namespace {

using testing::Probed;
using testing::TestMachine;

// The shipped language of this process's code page.
int ShippedLanguage() {
    switch (GetACP()) {
        case 936:
            return 2052;
        case 950:
            return 1028;
        default:
            return 1033;
    }
}

std::string ShippedFile() {
    const char* unixFolder = std::getenv("KESTROVE_LANG");
    if (unixFolder == nullptr) return {};
    std::string path =
        std::string("Z:") + unixFolder + "/Kestrove_" + std::to_string(ShippedLanguage()) + ".lng";
    for (char& c : path) c = c == '/' ? '\\' : c;
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// `file` with the value of key 1010 replaced (its other lines as they are).
std::string WithWarning(const std::string& file, const std::string& warning) {
    std::string out;
    std::istringstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        out += line.rfind("1010=", 0) == 0 ? "1010=" + warning + "\r" : line;
        out += "\n";
    }
    return out;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        std::max(GetWindowTextW(window, text.data(), static_cast<int>(text.size())), 0)));
    return text;
}

std::string ClassOf(HWND window) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

RECT WorkArea(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

// The text's extent drawn in the control with its font: wrapped at the control's width for a
// wrapping static, on one line otherwise.
RECT Needed(HWND control, bool wraps) {
    RECT client{};
    GetClientRect(control, &client);
    RECT extent{0, 0, client.right, 0};
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    const std::wstring text = TextOf(control);
    DrawTextW(dc, text.c_str(), -1, &extent,
              DT_CALCRECT | (wraps ? DT_WORDBREAK | DT_EXPANDTABS : DT_SINGLELINE));
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return extent;
}

// The height of one line in `control`'s font.
LONG LineHeight(HWND control) {
    HDC dc = GetDC(control);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

LONG EditLines(HWND edit) { return static_cast<LONG>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0)); }

// The height an edit writes its lines in.
LONG EditArea(HWND edit) {
    RECT area{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    return area.bottom - area.top;
}

// Checks every visible text of `window`: a wrapping static's lines fit its client rectangle
// (or it is a read-only edit that scrolls, or shows all its lines), a button's or one-line static's
// text fits its width; every control lies inside the window and no two overlap; the window lies
// inside the work area.
void ExpectEveryTextWhole(HWND window, const char* what) {
    SCOPED_TRACE(what);
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_TRUE(Inside(ScreenRect(window), WorkArea(window))) << "the window leaves the screen";
    std::vector<HWND> shown;  // the controls that show a text
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        EXPECT_TRUE(Inside(ScreenRect(child), client)) << "control " << GetDlgCtrlID(child);
        RECT area{};
        GetClientRect(child, &area);
        const std::string type = ClassOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (lstrcmpiA(type.c_str(), "Static") == 0) {
            const LONG kind = style & SS_TYPEMASK;
            if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT) continue;
            shown.push_back(child);
            const RECT needed = Needed(child, true);
            EXPECT_LE(needed.bottom, area.bottom) << "static " << GetDlgCtrlID(child) << " cut";
            EXPECT_LE(needed.right, area.right) << "static " << GetDlgCtrlID(child) << " cut";
        } else if (lstrcmpiA(type.c_str(), "Button") == 0) {
            shown.push_back(child);
            const RECT needed = Needed(child, false);
            EXPECT_LE(needed.right, area.right - 2) << "button " << GetDlgCtrlID(child) << " cut";
            EXPECT_LE(needed.bottom, area.bottom) << "button " << GetDlgCtrlID(child) << " cut";
        } else if (lstrcmpiA(type.c_str(), "Edit") == 0 && (style & ES_READONLY) != 0) {
            shown.push_back(child);
            EXPECT_NE(style & ES_MULTILINE, 0);
            if ((style & WS_VSCROLL) == 0) {
                EXPECT_LE(EditLines(child) * LineHeight(child), EditArea(child))
                    << "a text too long to show whole scrolls: edit " << GetDlgCtrlID(child);
            }
        }
    }
    // Text controls must not cover each other (the template's own touching edges between a
    // progress bar and a pane are not texts' business).
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            RECT a = ScreenRect(shown[i]), b = ScreenRect(shown[j]), both{};
            EXPECT_FALSE(IntersectRect(&both, &a, &b))
                << "controls " << GetDlgCtrlID(shown[i]) << " and " << GetDlgCtrlID(shown[j])
                << " overlap";
        }
    }
}

// The client area a dialog's template gives it, in pixels of its own font: what a window
// whose texts all fit keeps, to the pixel.
SIZE TemplateClient(HWND dialog, int width, int height) {
    RECT units{0, 0, width, height};
    MapDialogRect(dialog, &units);
    return SIZE{units.right, units.bottom};
}

SIZE ClientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return SIZE{r.right, r.bottom};
}

void ExpectTemplateSize(HWND dialog, int width, int height, const char* what) {
    const SIZE expected = TemplateClient(dialog, width, height);
    const SIZE client = ClientOf(dialog);
    EXPECT_EQ(client.cx, expected.cx) << what << ": every text fits, so nothing grows";
    EXPECT_EQ(client.cy, expected.cy) << what << ": every text fits, so nothing grows";
}

SIZE SizeOf(HWND window) {
    const RECT r = ScreenRect(window);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

class TextFit : public testing::OwnedDialogTest {
  protected:
    void SetUp() override {
        OwnedDialogTest::SetUp();
        shipped = ShippedFile();
        ASSERT_FALSE(shipped.empty())
            << "KESTROVE_LANG names no shipped file for code page " << GetACP();
        if (const char* acp = std::getenv("KESTROVE_EXPECT_ACP")) {
            ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(acp))) << "the locale is missing";
        }
    }
    // Loads the shipped language, or it with `warning` as text 1010.
    void UseLanguage(const std::string* warning = nullptr) {
        const std::string file = warning != nullptr ? WithWarning(shipped, *warning) : shipped;
        std::ofstream(folder + "\\Kestrove_1033.lng", std::ios::binary) << file;
        ASSERT_TRUE(catalog.Load(folder, 1033));
    }
    // The confirmation's size and whether its warning scrolls, after the checks.
    SIZE Confirm(const char* what, bool* scrolls = nullptr) {
        SIZE size{};
        Probed<MessageDialog> dialog(
            [&](Probed<MessageDialog>& d) {
                ExpectEveryTextWhole(d.Handle(), what);
                for (int id : {IDOK, IDCANCEL}) {
                    EXPECT_TRUE(IsWindowVisible(d.Item(id)));
                    EXPECT_TRUE(Inside(ScreenRect(d.Item(id)), WorkArea(d.Handle())));
                }
                RECT icon = ScreenRect(d.Item(IDC_WARNING_ICON));
                RECT frame = ScreenRect(d.Handle());
                iconAt = POINT{icon.left - frame.left, icon.top - frame.top};
                size = SizeOf(d.Handle());
                keptTemplate = ClientOf(d.Handle()).cx == TemplateClient(d.Handle(), 220, 69).cx &&
                               ClientOf(d.Handle()).cy == TemplateClient(d.Handle(), 220, 69).cy;
                scrolling = ClassOf(d.Item(IDC_WARNING_TEXT)) == "Edit";
                warningShown = TextOf(d.Item(IDC_WARNING_TEXT));
            },
            owner, catalog);
        dialog.DoModal();
        if (scrolls != nullptr) *scrolls = scrolling;
        std::printf("[ size ] confirmation, %s, code page %u: %ld x %ld%s\n", what, GetACP(),
                    size.cx, size.cy, scrolling ? ", scrolling" : "");
        return size;
    }

    std::string shipped;
    POINT iconAt{};
    bool scrolling = false;
    bool keptTemplate = false;
    std::wstring warningShown;
};

TEST_F(TextFit, TheConfirmationShowsItsWarningWholeWhateverItsLength) {
    const std::string empty;
    UseLanguage(&empty);
    const SIZE template_ = Confirm("no warning");
    const POINT templateIcon = iconAt;
    EXPECT_TRUE(keptTemplate) << "without a warning the confirmation is its template";

    UseLanguage();
    const SIZE shippedSize = Confirm("the shipped warning");
    EXPECT_EQ(shippedSize.cx, template_.cx) << "it only ever grows down";
    EXPECT_EQ(iconAt.x, templateIcon.x) << "the icon stays where it is";
    EXPECT_EQ(iconAt.y, templateIcon.y) << "the icon stays where it is";
    if (ShippedLanguage() != 1033) {
        EXPECT_TRUE(keptTemplate) << "a warning that fits keeps the template's size";
    } else {
        EXPECT_GT(shippedSize.cy, template_.cy) << "the English warning needs more than four lines";
    }

    std::string words;
    while (words.size() < 2000) words += "Careful ";
    words.resize(2000);
    // Only what the work area cannot hold, or a word wider than a line, scrolls.
    const struct {
        const char* what;
        std::string warning;
        bool scrolls;
    } hostile[] = {
        {"one word", "Careful!", false},
        {"2,000 characters", words, false},
        {"one 500-character word", std::string(500, 'W'), true},
        {"10,000 characters", words + words + words + words + words, true},
    };
    for (const auto& c : hostile) {
        UseLanguage(&c.warning);
        bool scrolls = false;
        const SIZE size = Confirm(c.what, &scrolls);
        EXPECT_EQ(size.cx, template_.cx) << c.what;
        EXPECT_EQ(scrolls, c.scrolls) << c.what;
        // Compared whole, but not printed whole: these texts are long.
        EXPECT_TRUE(warningShown == std::wstring(c.warning.begin(), c.warning.end()))
            << c.what << ": the whole warning, in the label or the edit that scrolls; "
            << warningShown.size() << " of " << c.warning.size() << " characters shown";
    }
}

TEST_F(TextFit, ThePinAboutWaitAndMainWindowsShowEveryTextWhole) {
    UseLanguage();
    Probed<token::PinDialog> pin(
        [&](Probed<token::PinDialog>& d) {
            ExpectEveryTextWhole(d.Handle(), "PIN");
            ExpectTemplateSize(d.Handle(), 208, 96, "PIN");
            std::printf("[ size ] PIN, code page %u: %ld x %ld\n", GetACP(), SizeOf(d.Handle()).cx,
                        SizeOf(d.Handle()).cy);
        },
        owner, catalog);
    pin.DoModal();

    Probed<AboutDialog> about(
        [&](Probed<AboutDialog>& d) {
            ExpectEveryTextWhole(d.Handle(), "About");
            ExpectTemplateSize(d.Handle(), 235, 71, "About");
            std::printf("[ size ] About, code page %u: %ld x %ld\n", GetACP(),
                        SizeOf(d.Handle()).cx, SizeOf(d.Handle()).cy);
        },
        owner, catalog);
    about.DoModal();

    token::WaitDialog wait(owner);
    wait.text = catalog.GetString(text::Initializing);
    ASSERT_TRUE(wait.Show());
    ExpectEveryTextWhole(wait.Handle(), "wait");
    ExpectTemplateSize(wait.Handle(), 214, 59, "wait");
    std::printf("[ size ] wait, code page %u: %ld x %ld\n", GetACP(), SizeOf(wait.Handle()).cx,
                SizeOf(wait.Handle()).cy);
    wait.End();

    Probed<MainDialog> main(
        [&](Probed<MainDialog>& d) {
            ExpectEveryTextWhole(d.Handle(), "main");
            ExpectTemplateSize(d.Handle(), 229, 266, "main");
            std::printf("[ size ] main, code page %u: %ld x %ld\n", GetACP(), SizeOf(d.Handle()).cx,
                        SizeOf(d.Handle()).cy);
            d.EndDialog(IDCANCEL);
        },
        TestMachine().View(), catalog, testing::TestDecoder(), 0);
    main.DoModal();
}

TEST_F(TextFit, TheChangePinAndTokenInformationWindowsShowEveryTextWhole) {
    UseLanguage();
    Probed<token::ChangePinDialog> change(
        [&](Probed<token::ChangePinDialog>& d) {
            ExpectEveryTextWhole(d.Handle(), "Change PIN");
            ExpectTemplateSize(d.Handle(), 208, 106, "Change PIN");
            std::printf("[ size ] Change PIN, code page %u: %ld x %ld\n", GetACP(),
                        SizeOf(d.Handle()).cx, SizeOf(d.Handle()).cy);
        },
        owner, catalog);
    change.DoModal();

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    token::TokenDescription token;
    token.label = "Token";
    token.flags = CKF_TOKEN_INITIALIZED | CKF_USER_PIN_INITIALIZED;
    token.certificates.resize(2);
    token.certificates[0].decoded = token::DecodeResult::Decoded;
    token.certificates[0].fields.subject = "Someone";
    token.certificates[0].fields.issuer = "Some CA";
    const std::vector<token::TokenDescription> tokens{token, token};
    Probed<token::TokenInformationDialog> information(
        [&](Probed<token::TokenInformationDialog>& d) {
            ExpectEveryTextWhole(d.Handle(), "token information");
            ExpectTemplateSize(d.Handle(), 300, 190, "token information");
            std::printf("[ size ] token information, code page %u: %ld x %ld\n", GetACP(),
                        SizeOf(d.Handle()).cx, SizeOf(d.Handle()).cy);
        },
        owner, catalog, tokens, token::UtcTime{std::chrono::seconds{1'800'000'000}});
    information.DoModal();
}

}  // namespace
}  // namespace kestrove::app

// The self-drawing label under Wine, in-process: it takes over a real static in a visible
// window, paints, and its pixels are read back from the window. Clicks go to a recording
// link opener and a parent that records WM_NOTIFY.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/LabelLayout.h"
#include "controls/win32/LabelControl.h"

namespace kestrove::controls {
namespace {

// The static's control id; WM_NOTIFY has to carry it back both as wParam and as idFrom.
constexpr int kLabelId = 1010;
// Fixed colours set on the label, so pixel counts can tell text, background and raised copy apart.
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// What the parent window was told.
struct Notification {
    WPARAM wParam;
    NMHDR header;
};
// Global because HostProc is a plain window procedure with nowhere else to record; each Host
// clears it when it is built.
std::vector<Notification> notifications;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        // The NMHDR is copied, since lParam points at the sender's memory, which is only valid
        // during the send.
        notifications.push_back({wParam, *reinterpret_cast<const NMHDR*>(lParam)});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* HostClass() {
    // The class is registered once, on the first call, by the static's initialiser; every later
    // call just returns its name.
    static const char* name = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = HostProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        // The parent paints COLOR_WINDOW, which is what a transparent label must let show through
        // at its corner.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = "KestroveLabelHost";
        RegisterClassA(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

// A visible parent window with one static of the given style, size and text, optionally
// given a font the way a dialog gives its controls theirs.
class Host {
  public:
    Host(DWORD style, int width, int height, const char* text, HFONT font = nullptr) {
        // The parent is 40 pixels larger each way and the static sits at 20,20 inside it; both are
        // visible, so their paint reaches the screen that Pixels reads.
        parent =
            CreateWindowExA(0, HostClass(), "label host", WS_POPUP | WS_VISIBLE, 40, 40, width + 40,
                            height + 40, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        control =
            CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | style, 20, 20, width, height,
                            parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kLabelId)),
                            GetModuleHandleA(nullptr), nullptr);
        // WM_SETFONT is sent with lParam 0, so the static is not redrawn, just as when a dialog
        // hands a control its font.
        if (font != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        notifications.clear();
    }
    ~Host() {
        // Destroying the parent takes the static with it; a test that already destroyed the parent
        // is skipped by the IsWindow check.
        if (IsWindow(parent)) DestroyWindow(parent);
        // The label falls back to the static when its own handling fails; no test may pass
        // on that fallback unnoticed.
        EXPECT_EQ(LabelControl::HandlerFailures(), 0) << "a message the label failed to handle";
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HWND parent = nullptr;
    HWND control = nullptr;
};

// A large bold face, so that text covers whole pixels in its own colour.
class BigFont {
  public:
    BigFont() {
        LOGFONTA description = {};
        description.lfHeight = -28;
        description.lfWeight = FW_BOLD;
        std::strcpy(description.lfFaceName, "Tahoma");
        font = CreateFontIndirectA(&description);
    }
    ~BigFont() { DeleteObject(font); }
    BigFont(const BigFont&) = delete;
    BigFont& operator=(const BigFont&) = delete;
    HFONT Get() const { return font; }

  private:
    HFONT font;
};

// The client area of a window as it is on the screen, read back through a 32-bit DIB.
class Pixels {
  public:
    explicit Pixels(HWND window) {
        RECT client;
        GetClientRect(window, &client);
        width = client.right;
        height = client.bottom;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height gives a top-down DIB, so row 0 of the data is the window's top row and
        // At can index it as y * width + x.
        info.bmiHeader.biHeight = -height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC windowDc = GetDC(window);
        HDC memory = CreateCompatibleDC(windowDc);
        HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // The copy comes from the window's DC, that is, whatever is on the screen now, so the
        // label must have painted before a Pixels is made.
        BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
        // GdiFlush makes sure the blit has reached the section's memory before the bits are read.
        GdiFlush();
        const auto* row = static_cast<const DWORD*>(bits);
        // 32-bit rows have no padding, so width * height values cover the whole client area.
        data.assign(row, row + width * height);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(window, windowDc);
    }

    // As a COLORREF (0x00BBGGRR); the DIB holds 0x00RRGGBB.
    COLORREF At(int x, int y) const {
        const DWORD v = data[static_cast<std::size_t>(y * width + x)];
        // The DIB's red sits in the byte that GetBValue reads, so swapping red and blue gives a
        // value comparable with RGB colours.
        return RGB(GetBValue(v), GetGValue(v), GetRValue(v));
    }
    int Count(COLORREF colour) const {
        int count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) count += At(x, y) == colour ? 1 : 0;
        }
        return count;
    }
    // The smallest rectangle holding every pixel of `colour`; empty when there is none.
    RECT Bounds(COLORREF colour) const {
        // Starting inverted, with left at width and right at 0, leaves left not below right when
        // the colour never occurs, so EqualRect and the bounds checks see an empty rectangle.
        RECT bounds = {width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) != colour) continue;
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
        }
        return bounds;
    }

    int width = 0;
    int height = 0;

  private:
    std::vector<DWORD> data;
};

// Paints the label now and reads it back.
Pixels Render(const LabelControl& label) {
    // RDW_UPDATENOW paints inside this call, before the pixels are read back.
    RedrawWindow(label.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return Pixels(label.Handle());
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// Records what a click would open; a null verb (the default action) as "<default>".
class RecordingOpener : public LinkOpener {
  public:
    struct Opened {
        std::string target;
        std::string verb;
    };
    void Open(const std::string& target, const char* verb) override {
        // A null verb is recorded as "<default>", so the mail case can be told apart from an
        // explicit "open".
        opened.push_back({target, verb != nullptr ? verb : "<default>"});
    }
    std::vector<Opened> opened;
};

TEST(LabelControl, DefaultsDrawWindowTextOnButtonFaceWrappedInTheStaticsFont) {
    BigFont font;
    Host host(SS_LEFT, 160, 120, "wrapped over lines", font.Get());
    LabelControl label;
    ASSERT_TRUE(label.Attach(host.control));
    EXPECT_EQ(label.Handle(), host.control);
    EXPECT_EQ(label.LogFont().lfHeight, -28);
    EXPECT_STREQ(label.LogFont().lfFaceName, "Tahoma");

    const Pixels pixels = Render(label);
    // Without the face and text differing, the bounds of the text colour would take in the
    // background too.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    ASSERT_NE(face, text);
    EXPECT_EQ(pixels.At(0, 0), face);
    EXPECT_EQ(pixels.At(pixels.width - 1, pixels.height - 1), face);
    const RECT ink = pixels.Bounds(text);
    // The big font's three words do not fit one line of 160 pixels: wrapped, they reach
    // beyond a second line's top.
    EXPECT_LT(ink.left, 4) << Describe(ink);
    // Over 56 pixels of ink height proves the three words broke onto at least a second line.
    EXPECT_GT(ink.bottom, 2 * 28) << Describe(ink);
    EXPECT_LE(ink.right, 160) << Describe(ink);
}

TEST(LabelControl, TakesTheSystemFontWhenTheStaticHasNone) {
    Host host(SS_LEFT, 100, 30, "no font");
    LabelControl label;
    ASSERT_TRUE(label.Attach(host.control));
    LOGFONTA system = {};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof(system), &system);
    EXPECT_EQ(label.LogFont().lfHeight, system.lfHeight);
    EXPECT_STREQ(label.LogFont().lfFaceName, system.lfFaceName);
}

TEST(LabelControl, AttachesOnlyOnceAndOnlyToAWindow) {
    Host host(SS_LEFT, 100, 30, "once");
    LabelControl label;
    // Attach refuses a null window, a second attach of the same label, and a window already
    // destroyed; after a failure Handle stays null.
    EXPECT_FALSE(label.Attach(nullptr));
    ASSERT_TRUE(label.Attach(host.control));
    EXPECT_FALSE(label.Attach(host.control));
    LabelControl second;
    Host other(SS_LEFT, 100, 30, "other");
    DestroyWindow(other.control);
    EXPECT_FALSE(second.Attach(other.control));
    EXPECT_EQ(second.Handle(), nullptr);
}

TEST(LabelControl, TextIsPlacedByTheStaticsStyle) {
    struct Case {
        DWORD style;
        const char* text;
        // Where the ink must lie, as bounds on its extent in a 300 x 100 label.
        LONG maxLeft, minLeft, maxTop, minTop;
    };
    // Each case bounds where the ink's top-left may lie; right and centred text must start past
    // 200 and 100 pixels.
    const Case cases[] = {
        {SS_LEFT, "Kes", 4, 0, 10, 0},
        {SS_RIGHT, "Kes", 300, 200, 10, 0},
        {SS_CENTER, "Kes", 150, 100, 10, 0},
        // Centred both ways on one line.
        {SS_CENTERIMAGE, "Kes", 150, 100, 50, 20},
        // A line break under SS_CENTERIMAGE: centred across only, from the top.
        {SS_CENTERIMAGE, "Kes\r\nKes", 150, 100, 10, 0},
    };
    BigFont font;
    for (const Case& c : cases) {
        Host host(c.style, 300, 100, c.text, font.Get());
        LabelControl label;
        ASSERT_TRUE(label.Attach(host.control));
        const RECT ink = Render(label).Bounds(GetSysColor(COLOR_WINDOWTEXT));
        const std::string where = "style " + std::to_string(c.style) + ": " + Describe(ink);
        EXPECT_LE(ink.left, c.maxLeft) << where;
        EXPECT_GE(ink.left, c.minLeft) << where;
        EXPECT_LE(ink.top, c.maxTop) << where;
        EXPECT_GE(ink.top, c.minTop) << where;
    }
}

TEST(LabelControl, GradientFillsStripsLeftToRight) {
    Host host(SS_LEFT, 250, 30, "");
    LabelControl label;
    ASSERT_TRUE(label.Attach(host.control));
    label.SetBackground(RGB(255, 0, 0), RGB(0, 0, 255), true);
    const Pixels pixels = Render(label);

    // 100 strips of 2 pixels; the last from x = 198 to the right edge.
    const std::vector<GradientStrip> strips =
        GradientStrips(RGB(255, 0, 0), RGB(0, 0, 255), {0, 0, 250, 30});
    struct Probe {
        int x;
        std::size_t strip;
    };
    // Strips are 2 pixels wide, so x 0 and 1 lie in strip 0, x 101 in strip 50, and the last
    // strip, 99, runs from 198 to the right edge at 250.
    const Probe probes[] = {{0, 0}, {1, 0}, {2, 1}, {101, 50}, {197, 98}, {198, 99}, {249, 99}};
    for (const Probe& probe : probes) {
        // Every row, the bottom one too.
        for (int y : {0, 15, 29}) {
            EXPECT_EQ(pixels.At(probe.x, y), strips[probe.strip].colour)
                << "x " << probe.x << ", y " << y;
        }
    }
    EXPECT_EQ(pixels.At(0, 15), RGB(255, 0, 0));
    EXPECT_EQ(pixels.At(249, 15), RGB(2, 0, 252));  // 8.8 steps stop short of the end colour
}

TEST(LabelControl, RaisedCopyLiesOnePixelOffInTheRaisedColour) {
    struct Case {
        bool downRight;
        int offset;
    };
    const Case cases[] = {{true, 1}, {false, -1}};
    BigFont font;
    for (const Case& c : cases) {
        Host host(SS_CENTERIMAGE, 200, 60, "HIKE", font.Get());
        LabelControl label;
        ASSERT_TRUE(label.Attach(host.control));
        label.SetBackground(kNavy, 0, false).SetTextColour(kBlack);
        const RECT plain = Render(label).Bounds(kBlack);
        ASSERT_LT(plain.left, plain.right) << "no text drawn";
        // Before SetRaisedText there must be no white at all, so white pixels later can only come
        // from the raised copy.
        EXPECT_EQ(Render(label).Count(kWhite), 0) << "no raised copy before it is asked for";

        label.SetRaisedText(true, c.downRight);
        const RECT raised = Render(label).Bounds(kWhite);
        RECT expected = plain;
        OffsetRect(&expected, c.offset, c.offset);
        // The raised copy must be the text's shape moved one pixel both ways: down-right for true,
        // up-left for false.
        EXPECT_TRUE(EqualRect(&raised, &expected))
            << "raised " << Describe(raised) << ", text " << Describe(plain);

        label.SetRaisedColour(RGB(0, 200, 0));
        // Changing the raised colour has to show up on the next paint, with no other setter
        // called.
        EXPECT_GT(Render(label).Count(RGB(0, 200, 0)), 0);
    }
}

TEST(LabelControl, TextFlashingAlternatesWithTheBackgroundColour) {
    struct Case {
        const char* name;
        bool solidBackground;
        bool flashText;
        COLORREF offPhase;  // the text's colour in the first, off phase
    };
    const Case cases[] = {
        {"text, no background colour", false, true, kBlack},
        {"text, navy background", true, true, kNavy},
        {"background only", true, false, kRed},
    };
    BigFont font;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(SS_LEFT, 200, 60, "HIKE", font.Get());
        LabelControl label;
        ASSERT_TRUE(label.Attach(host.control));
        if (c.solidBackground) label.SetBackground(kNavy, 0, false);
        label.SetTextColour(kRed);
        if (c.flashText) {
            label.SetTextFlashing(true);
        } else {
            label.SetBackgroundFlashing(true);
        }
        const Pixels off = Render(label);
        if (c.offPhase == kNavy) {
            // On a navy background, text drawn in the background colour vanishes, so every pixel
            // is navy.
            EXPECT_EQ(off.Count(kNavy), off.width * off.height) << "the text disappears";
        } else {
            EXPECT_GT(off.Count(c.offPhase), 0);
        }
        // Red shows in the first phase only when the background flashes and the text keeps its own
        // colour.
        EXPECT_EQ(off.Count(kRed) > 0, c.offPhase == kRed);

        // WM_TIMER with the flash timer's id is sent directly to switch phase without waiting for
        // the real timer.
        SendMessageA(label.Handle(), WM_TIMER, LabelControl::kFlashTimer, 0);
        EXPECT_GT(Render(label).Count(kRed), 0) << "on phase";
        SendMessageA(label.Handle(), WM_TIMER, LabelControl::kFlashTimer, 0);
        EXPECT_EQ(Render(label).Count(kRed) > 0, c.offPhase == kRed) << "off phase again";

        // Stopped in the off phase, the text shows in its own colour again.
        label.SetTextFlashing(false);
        // Only UpdateWindow follows, so switching flashing off must itself invalidate the label
        // for the red text to be painted again.
        UpdateWindow(label.Handle());
        EXPECT_GT(Pixels(label.Handle()).Count(kRed), 0) << "after flashing stops";
    }
}

TEST(LabelControl, FlashTimerTogglesThePhaseOnItsOwn) {
    BigFont font;
    Host host(SS_LEFT, 200, 60, "HIKE", font.Get());
    LabelControl label;
    ASSERT_TRUE(label.Attach(host.control));
    label.SetTextColour(kRed).SetTextFlashing(true);
    ASSERT_EQ(Render(label).Count(kRed), 0);
    // Within a few ticks of 500 ms the text shows in its colour, from the window's own timer.
    const DWORD start = GetTickCount();
    bool shown = false;
    // WM_TIMER is only produced while the queue is read, so messages are pumped for up to two
    // seconds while the screen is watched for red.
    while (!shown && GetTickCount() - start < 2000) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        shown = Pixels(label.Handle()).Count(kRed) > 0;
        Sleep(20);
    }
    EXPECT_TRUE(shown);
    EXPECT_GE(GetTickCount() - start, 400u) << "the first tick comes after half a second";
    label.SetTextFlashing(false);
    // KillTimer fails when no such timer exists, so switching flashing off must already have
    // stopped it.
    EXPECT_FALSE(KillTimer(label.Handle(), LabelControl::kFlashTimer)) << "timer still running";
}

TEST(LabelControl, ClickOpensTheLinkOrNotifiesTheParent) {
    enum Link { kNone, kWeb, kMail };
    struct Case {
        const char* name;
        Link link;
        bool notify;
        const char* target;
        const char* opened;  // null: nothing opens
        const char* verb;
    };
    const char* text = "https://kestrove.example/help";
    const Case cases[] = {
        {"web link opens the text", kWeb, false, "", text, "open"},
        {"web link opens its target", kWeb, false, "https://target.example/",
         "https://target.example/", "open"},
        {"mail link opens mailto and the text", kMail, false, "https://target.example/",
         "mailto:https://kestrove.example/help", "<default>"},
        {"notifying web link", kWeb, true, "", nullptr, nullptr},
        {"notifying mail link", kMail, true, "", nullptr, nullptr},
        {"no link", kNone, false, "https://target.example/", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(SS_LEFT, 200, 30, text);
        RecordingOpener opener;
        LabelControl label(opener);
        ASSERT_TRUE(label.Attach(host.control));
        label.SetLinkTarget(c.target);
        if (c.link == kWeb) label.SetWebLink(true, c.notify);
        if (c.link == kMail) label.SetMailToLink(true, c.notify);
        // Turning a web link on and then off must leave a label that behaves as if no link had
        // ever been set.
        if (c.link == kNone) label.SetWebLink(true, false).SetWebLink(false, false);

        // A static without SS_NOTIFY lets the mouse through to its parent.
        EXPECT_EQ(SendMessageA(host.control, WM_NCHITTEST, 0, MAKELPARAM(70, 70)),
                  c.link == kNone ? HTTRANSPARENT : HTCLIENT);
        // The button press is sent straight to the static; what opens or is notified follows from
        // the label's handling alone.
        SendMessageA(host.control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));

        if (c.opened == nullptr) {
            EXPECT_TRUE(opener.opened.empty());
        } else {
            ASSERT_EQ(opener.opened.size(), 1u);
            EXPECT_EQ(opener.opened[0].target, c.opened);
            EXPECT_EQ(opener.opened[0].verb, c.verb);
        }
        if (c.notify) {
            ASSERT_EQ(notifications.size(), 1u);
            EXPECT_EQ(notifications[0].wParam, static_cast<WPARAM>(kLabelId));
            EXPECT_EQ(notifications[0].header.hwndFrom, host.control);
            EXPECT_EQ(notifications[0].header.idFrom, static_cast<UINT_PTR>(kLabelId));
            // The header carries the label's window, its id and the notification code the label
            // sends for a click.
            EXPECT_EQ(notifications[0].header.code, 0x8200u);
        } else {
            EXPECT_TRUE(notifications.empty());
        }
    }
}

TEST(LabelControl, HoverCursorIsShownOverTheLabel) {
    Host host(SS_LEFT, 100, 30, "hover");
    LabelControl label;
    ASSERT_TRUE(label.Attach(host.control));
    HCURSOR hand = LoadCursorA(nullptr, MAKEINTRESOURCEA(32649));  // IDC_HAND
    ASSERT_NE(hand, nullptr);
    // The cursor is cleared first, so finding the hand afterwards can only be the label's doing.
    SetCursor(nullptr);
    label.SetHoverCursor(hand);
    // TRUE says the label handled WM_SETCURSOR itself instead of letting the static set its class
    // cursor.
    EXPECT_EQ(SendMessageA(host.control, WM_SETCURSOR, reinterpret_cast<WPARAM>(host.control),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), hand);
}

TEST(LabelControl, SystemColourChangeRenewsTheBackgroundButNotTheTextColour) {
    const INT elements[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT};
    const COLORREF saved[] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWTEXT)};
    BigFont font;
    Host host(SS_LEFT, 200, 60, "HIKE", font.Get());
    LabelControl label;
    ASSERT_TRUE(label.Attach(host.control));

    const COLORREF changed[] = {RGB(10, 120, 30), RGB(230, 0, 230)};
    ASSERT_TRUE(SetSysColors(2, elements, changed));
    SendMessageA(label.Handle(), WM_SYSCOLORCHANGE, 0, 0);
    // Read without Render, so the label must have repainted while it handled WM_SYSCOLORCHANGE.
    const Pixels pixels(label.Handle());
    SetSysColors(2, elements, saved);

    EXPECT_EQ(pixels.At(0, 0), changed[0]);
    EXPECT_EQ(pixels.Count(changed[1]), 0);
    // The text keeps the window-text colour read when the label was built, not the changed one.
    EXPECT_GT(pixels.Count(saved[1]), 0) << "text in the colour read at construction";
}

TEST(LabelControl, RotatedTextRunsFromTheCentre) {
    BigFont font;
    struct Case {
        int degrees;
        bool upwards;
    };
    const Case cases[] = {{0, false}, {90, true}};
    for (const Case& c : cases) {
        // The text has a line break, yet rotated text is drawn as one line from the centre of the
        // 200 by 200 label.
        Host host(SS_LEFT, 200, 200, "HIKE\r\nnot a second line", font.Get());
        LabelControl label;
        ASSERT_TRUE(label.Attach(host.control));
        label.SetTextColour(kRed).SetRotation(c.degrees, true);
        // Escapement and orientation are kept in tenths of a degree, so 90 degrees is stored as
        // 900.
        EXPECT_EQ(label.LogFont().lfEscapement, c.degrees * 10);
        EXPECT_EQ(label.LogFont().lfOrientation, c.degrees * 10);
        const RECT ink = Render(label).Bounds(kRed);
        const std::string where = std::to_string(c.degrees) + " degrees: " + Describe(ink);
        if (c.upwards) {
            // From the baseline at the centre upwards, glyphs to the left of it.
            EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << where;
            // At 90 degrees the ink must stay above the centre line, allowing 2 pixels below it.
            EXPECT_LE(ink.bottom, 100 + 2) << where;
            EXPECT_LE(ink.right, 100 + 8) << where;
        } else {
            // One line from the centre to the right, standing on the centre line.
            EXPECT_GT(ink.right - ink.left, ink.bottom - ink.top) << where;
            EXPECT_GE(ink.left, 100 - 2) << where;
            EXPECT_LE(ink.bottom, 100 + 8) << where;
            EXPECT_LT(ink.top, 100) << where;
        }
    }
}

TEST(LabelControl, FontSettersEditTheFontRecord) {
    Host host(SS_LEFT, 100, 30, "font");
    LabelControl label;
    ASSERT_TRUE(label.Attach(host.control));

    const std::string longName(40, 'F');
    label.SetFaceName(longName.c_str(), SHIFTJIS_CHARSET);
    // A face name has room for 31 characters and a terminator, so the 40-character name is cut to
    // 31.
    EXPECT_EQ(std::string(label.LogFont().lfFaceName), std::string(31, 'F'));
    EXPECT_EQ(label.LogFont().lfCharSet, SHIFTJIS_CHARSET);
    label.SetFaceName("Tahoma", ANSI_CHARSET);
    EXPECT_STREQ(label.LogFont().lfFaceName, "Tahoma");

    label.SetBold(true).SetItalic(1).SetUnderline(1).SetPointSize(20);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The point size becomes a height through the screen's vertical DPI, the same conversion
    // PointSizeToHeight makes.
    EXPECT_EQ(label.LogFont().lfHeight, PointSizeToHeight(20, dpi));
    EXPECT_EQ(label.LogFont().lfWeight, FW_BOLD);
    EXPECT_EQ(label.LogFont().lfItalic, 1);
    EXPECT_EQ(label.LogFont().lfUnderline, 1);
    EXPECT_STREQ(label.LogFont().lfFaceName, "Tahoma");
}

TEST(LabelControl, StyleSettersChangeTheStaticsFrame) {
    Host host(SS_LEFT, 100, 30, "frame");
    LabelControl label;
    ASSERT_TRUE(label.Attach(host.control));
    RECT before;
    GetClientRect(host.control, &before);

    label.SetSunkenEdge(true).SetThinBorder(true);
    EXPECT_TRUE(GetWindowLongA(host.control, GWL_EXSTYLE) & WS_EX_STATICEDGE);
    EXPECT_TRUE(GetWindowLongA(host.control, GWL_STYLE) & WS_BORDER);
    RECT framed;
    GetClientRect(host.control, &framed);
    // The client area shrinks at once, so the setters must make the window re-apply its frame and
    // not just change the style bits.
    EXPECT_LT(framed.right, before.right) << "the frame is applied at once";

    label.SetSunkenEdge(false).SetThinBorder(false);
    EXPECT_FALSE(GetWindowLongA(host.control, GWL_EXSTYLE) & WS_EX_STATICEDGE);
    EXPECT_FALSE(GetWindowLongA(host.control, GWL_STYLE) & WS_BORDER);
    RECT after;
    GetClientRect(host.control, &after);
    EXPECT_EQ(after.right, before.right);

    label.SetTransparentMode(false);
    EXPECT_TRUE(GetWindowLongA(host.control, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
}

TEST(LabelControl, TransparentLabelDrawsNoBackground) {
    BigFont font;
    Host host(SS_LEFT, 200, 60, "HIKE", font.Get());
    LabelControl label;
    ASSERT_TRUE(label.Attach(host.control));
    // A navy background is set and transparent mode then switched on, so none of that navy may be
    // painted.
    label.SetBackground(kNavy, 0, false).SetTextColour(kRed).SetTransparentMode(true);
    const Pixels pixels = Render(label);
    EXPECT_EQ(pixels.Count(kNavy), 0);
    // The corner shows the parent's COLOR_WINDOW brush through the label.
    EXPECT_EQ(pixels.At(0, 0), GetSysColor(COLOR_WINDOW)) << "the parent's background shows";
    EXPECT_GT(pixels.Count(kRed), 0);
}

TEST(LabelControl, WindowAndLabelMayEndInEitherOrder) {
    RecordingOpener opener;
    {
        Host host(SS_LEFT, 100, 30, "text");
        {
            LabelControl label(opener);
            ASSERT_TRUE(label.Attach(host.control));
            // The label is destroyed with a link and a running flash timer while its static lives
            // on.
            label.SetWebLink(true, false).SetTextFlashing(true);
        }
        // The static is itself again: a click opens nothing and the timer is gone.
        SendMessageA(host.control, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        EXPECT_TRUE(opener.opened.empty());
        // A false result means the label's destruction had already removed its flash timer from
        // the static.
        EXPECT_FALSE(KillTimer(host.control, LabelControl::kFlashTimer));
    }
    LabelControl label(opener);
    {
        Host host(SS_LEFT, 100, 30, "text");
        ASSERT_TRUE(label.Attach(host.control));
    }
    // Once the static is destroyed first, the label holds no handle any more.
    EXPECT_EQ(label.Handle(), nullptr);
    // Setters called on a label without a window must do nothing and must not fail.
    label.SetLabelText("no window").SetTextColour(kRed);  // does nothing, and does not fail
}

}  // namespace
}  // namespace kestrove::controls

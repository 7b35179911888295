/*
 * Takes over an existing static control by subclassing it and paints it itself, from state that
 * the setters change. Attach installs SubclassProc with this object as its reference data.
 * SubclassProc sends each message to WindowProc, which handles painting, erasing, the flash timer,
 * clicks, the cursor and colour changes, and passes everything else on to the static. OnPaint
 * reads the window text and hands it to Draw, either straight onto the screen or through an
 * off-screen bitmap that is then copied in. Font setters edit fontRecord and call RebuildFont, and
 * most setters end with Redraw. Detach, the destructor and WM_NCDESTROY each remove the subclass
 * and clear the window.
 */
#include "controls/win32/LabelControl.h"

#include <commctrl.h>

#include <cstring>

#include "controls/LabelLayout.h"

namespace kestrove::controls {

// The layout code's flag constants must equal the Windows values, because LabelTextFormat is given
// the raw GWL_STYLE value and its result goes to DrawTextA unchanged.
static_assert(kDtCenter == DT_CENTER && kDtRight == DT_RIGHT && kDtVCenter == DT_VCENTER &&
              kDtWordBreak == DT_WORDBREAK && kDtSingleLine == DT_SINGLELINE &&
              kDtExpandTabs == DT_EXPANDTABS);
// The same holds for the static styles that are read from GWL_STYLE.
static_assert(kSsTypeMask == SS_TYPEMASK && kSsCenter == SS_CENTER && kSsRight == SS_RIGHT &&
              kSsLeftNoWordWrap == SS_LEFTNOWORDWRAP && kSsCenterImage == SS_CENTERIMAGE);

namespace {

// This id is passed to SetWindowSubclass and to both RemoveWindowSubclass calls, because a
// subclass is found by its procedure and id together.
constexpr UINT_PTR kSubclassId = 0x4B4C;  // one subclass of ours per window

// See LabelControl::HandlerFailures.
volatile LONG handlerFailures = 0;

// One shell opener is shared by every label made with the default constructor; it is built on
// first use and lives until the process ends.
LinkOpener& ShellOpener() {
    static ShellLinkOpener opener;
    return opener;
}

// BeginPaint and EndPaint as one value, so the paint ends however drawing leaves.
class PaintContext {
  public:
    // dc stays null when BeginPaint fails, and OnPaint checks for that. EndPaint still runs in the
    // destructor either way.
    explicit PaintContext(HWND window) : window(window) { dc = BeginPaint(window, &paint); }
    ~PaintContext() { EndPaint(window, &paint); }
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    HDC Get() const { return dc; }

  private:
    HWND window;
    PAINTSTRUCT paint = {};
    HDC dc = nullptr;
};

// Returns the brush's colour, or 0 (black) when there is no brush or its description cannot be
// read. A gradient background has no brush, so its text-flash off phase is black.
COLORREF BrushColour(HBRUSH brush) {
    LOGBRUSH description = {};
    if (brush == nullptr || GetObjectA(brush, sizeof(description), &description) == 0) return 0;
    return description.lbColor;
}

}  // namespace

LabelControl::LabelControl() : LabelControl(ShellOpener()) {}

// The system brush exists before any window does, so a label with no background set fills with the
// button-face colour.
LabelControl::LabelControl(LinkOpener& opener)
    : linkOpener(&opener),
      textColour(GetSysColor(COLOR_WINDOWTEXT)),
      systemBrush(CreateSolidBrush(GetSysColor(COLOR_BTNFACE))) {}

// Removing the subclass here stops a still-living window from calling into this object after it is
// destroyed.
LabelControl::~LabelControl() { Detach(); }

// This label becomes the subclass's reference data, so it must stay at the same address while
// attached. window is set only once subclassing succeeds, and the font is taken after that because
// taking it sends a message to the window.
bool LabelControl::Attach(HWND staticControl) {
    if (window != nullptr || staticControl == nullptr || !IsWindow(staticControl)) return false;
    if (!SetWindowSubclass(staticControl, SubclassProc, kSubclassId,
                           reinterpret_cast<DWORD_PTR>(this))) {
        return false;
    }
    window = staticControl;
    PreSubclassWindow();
    return true;
}

void LabelControl::Detach() {
    if (window == nullptr) return;
    // Once the window is gone, the timer and the subclass went with it, so only the pointer is
    // cleared.
    if (IsWindow(window)) {
        // The timer only drives our painting; the static has no use for it.
        if (flashTimerStarted) KillTimer(window, kFlashTimer);
        RemoveWindowSubclass(window, SubclassProc, kSubclassId);
    }
    window = nullptr;
}

void LabelControl::PreSubclassWindow() {
    // WM_GETFONT gives null when the static draws with the system font.
    HGDIOBJ given = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
    LOGFONTA description = {};
    if (given == nullptr || GetObjectA(given, sizeof(description), &description) == 0) {
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof(description), &description);
    }
    // The whole description is kept so that each font setter can change one field and rebuild from
    // it.
    fontRecord = description;
    RebuildFont();
}

LRESULT CALLBACK LabelControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR /*id*/, DWORD_PTR self) {
    // self is the this that Attach passed to SetWindowSubclass.
    auto* label = reinterpret_cast<LabelControl*>(self);
    // WM_NCDESTROY is the window's last message. Clearing window here turns a later Detach into a
    // no-op and makes the setters that check it skip their window calls.
    if (message == WM_NCDESTROY) {
        // The window is going; the label stays, without it.
        RemoveWindowSubclass(window, SubclassProc, kSubclassId);
        label->window = nullptr;
        return DefSubclassProc(window, message, wParam, lParam);
    }
    // Nothing may unwind through the system's frames. The only failure possible here is
    // running out of memory for a text; the static's own handling is the best fallback, and
    // the failure is counted and traced rather than lost.
    try {
        return label->WindowProc(message, wParam, lParam);
    } catch (...) {
        InterlockedIncrement(&handlerFailures);
        OutputDebugStringA("Kestrove: the label control failed to handle a message\n");
        return DefSubclassProc(window, message, wParam, lParam);
    }
}

// The counter is only ever raised with InterlockedIncrement.
long LabelControl::HandlerFailures() { return handlerFailures; }

LRESULT LabelControl::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(window, message, wParam, lParam);
}

// Only the paint, erase, colour-change and cursor cases return early. Timer ticks and clicks are
// handled and then still passed on to the static.
LRESULT LabelControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Every WM_TIMER counts as a flash tick, whatever its id.
        case WM_TIMER:
            OnFlashTick();
            break;
        case WM_LBUTTONDOWN:
            OnClick();
            break;
        case WM_SETCURSOR:
            // Returning TRUE ends cursor handling. With no hover cursor set, the static's own
            // handling chooses the cursor.
            if (hoverCursor != nullptr) {
                SetCursor(hoverCursor);
                return TRUE;
            }
            break;
        case WM_SYSCOLORCHANGE: {
            // The static refreshes its colours first; some statics repaint themselves
            // straight away while doing so, which our redraw must come after.
            const LRESULT result = DefaultProc(message, wParam, lParam);
            OnSysColorChange();
            return result;
        }
        // The static never paints itself while the label is attached.
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            // Painting covers every pixel (or, transparent, means to show the parent's).
            return TRUE;
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

// At the 500 ms interval, each phase lasts one tick: text shown for 500 ms, then drawn in the
// background's colour for 500 ms.
void LabelControl::OnFlashTick() {
    flashPhase = !flashPhase;
    Redraw();
}

// Notifying takes precedence: with notifyParent set, a link is never opened. A mail link always
// uses the window text and ignores linkTarget.
void LabelControl::OnClick() {
    if (notifyParent) {
        NMHDR header = {};
        header.hwndFrom = window;
        // The control id goes both in WPARAM and in idFrom.
        header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
        header.code = kClickNotification;
        SendMessageA(GetParent(window), WM_NOTIFY, header.idFrom,
                     reinterpret_cast<LPARAM>(&header));
    } else if (linkKind == kWebLink) {
        // For example, with an empty target and the text "home page", the opener receives "home
        // page" with the verb "open".
        linkOpener->Open(linkTarget.empty() ? WindowText() : linkTarget, "open");
    } else if (linkKind == kMailLink) {
        linkOpener->Open("mailto:" + WindowText(), nullptr);
    }
}

void LabelControl::OnSysColorChange() {
    // Reset deletes the old brush. A solid background set through SetBackground keeps its own
    // colour.
    systemBrush.Reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    Redraw();
}

void LabelControl::OnPaint() {
    // The text is read before BeginPaint.
    const std::string text = WindowText();
    PaintContext paint(window);
    if (paint.Get() == nullptr) return;
    RECT client = {};
    GetClientRect(window, &client);
    // Transparent labels are drawn straight into the paint DC with no fill, so the pixels the
    // parent painted stay under the text.
    if (transparent) {
        Draw(paint.Get(), client, text);
        return;
    }
    // Everything is drawn off screen and copied in one go, so the label never flickers.
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    MemoryDc memory(paint.Get());
    // The bitmap is made compatible with the paint DC, not the memory DC. A fresh memory DC holds
    // a 1x1 monochrome bitmap, so a bitmap made from it would be monochrome.
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(paint.Get(), width, height));
    // On failure nothing is drawn for this paint, and EndPaint still runs.
    if (memory.Get() == nullptr || bitmap.Get() == nullptr) return;
    // Declared after the bitmap, so the old bitmap is selected back before the bitmap is deleted.
    // The memory DC, declared first, is deleted last.
    Selection selectedBitmap(memory.Get(), bitmap.Get());
    Draw(memory.Get(), client, text);
    // The client rectangle starts at 0,0, so the whole bitmap maps onto the client area one to
    // one.
    BitBlt(paint.Get(), 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
}

void LabelControl::Draw(HDC dc, const RECT& client, const std::string& text) {
    // With TRANSPARENT mode, text cells leave the fill or gradient under them untouched. Both
    // settings are restored after the font's Selection block has ended.
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColour = SetTextColor(dc, textColour);
    {
        // A null font selects nothing, and the DC's current font is used.
        Selection selectedFont(dc, font.Get());

        if (!transparent) {
            if (gradient) {
                DrawGradient(dc, client);
            } else {
                FillRect(
                    dc, &client,
                    backgroundBrush.Get() != nullptr ? backgroundBrush.Get() : systemBrush.Get());
            }
        }
        // Only text flashing has a visible off phase. Background flashing paints both phases the
        // same.
        if (flashKind == kTextFlash && !flashPhase) {
            // The off phase: the text takes the background's colour, black when there is no
            // solid background to take it from.
            SetTextColor(dc, BrushColour(backgroundBrush.Get()));
        }

        const int length = static_cast<int>(text.size());
        if (rotated) {
            // Turned text is one line from the centre: DrawText cannot turn, and the format
            // and the raised copy assume horizontal lines.
            const UINT previousAlign = SetTextAlign(dc, TA_BASELINE);
            POINT previousOrigin = {};
            // Logical 0,0 becomes the client centre. For example, a 200x40 client puts the origin
            // at 100,20, which is where the baseline starts.
            SetViewportOrgEx(dc, (client.right - client.left) / 2, (client.bottom - client.top) / 2,
                             &previousOrigin);
            TextOutA(dc, 0, 0, text.c_str(), length);
            SetViewportOrgEx(dc, previousOrigin.x, previousOrigin.y, nullptr);
            SetTextAlign(dc, previousAlign);
        } else {
            // The style is read on every paint, so a style change shows at the next paint.
            const UINT format = LabelTextFormat(
                static_cast<std::uint32_t>(GetWindowLongA(window, GWL_STYLE)), text);
            RECT area = client;
            DrawTextA(dc, text.c_str(), length, &area, format);
            // The raised copy is drawn after the text and over it, in raisedColour, and the DC's
            // colour stays changed until it is restored at the end.
            if (raisedText) {
                SetTextColor(dc, raisedColour);
                // downRight moves the copy by +1,+1; otherwise it moves by -1,-1.
                const int offset = raisedDownRight ? 1 : -1;
                area = client;
                OffsetRect(&area, offset, offset);
                DrawTextA(dc, text.c_str(), length, &area, format);
            }
        }
    }
    SetBkMode(dc, previousMode);
    SetTextColor(dc, previousColour);
}

void LabelControl::DrawGradient(HDC dc, const RECT& area) {
    // Filled, not drawn as rectangles with the null pen: those leave out the bottom row,
    // which would stay black in the off-screen bitmap.
    for (const GradientStrip& strip : GradientStrips(
             backgroundColour, gradientColour, {area.left, area.top, area.right, area.bottom})) {
        // Each strip gets its own brush, which is deleted when the loop moves on.
        GdiObject<HBRUSH> brush(CreateSolidBrush(strip.colour));
        const RECT rect = {strip.rect.left, strip.rect.top, strip.rect.right, strip.rect.bottom};
        FillRect(dc, &rect, brush.Get());
    }
}

// For example, for "Hello" the length is 5, the buffer is 6, 5 characters are copied, and the
// resize drops the terminator. If the text got shorter in between, the resize keeps only what was
// copied.
std::string LabelControl::WindowText() const {
    if (window == nullptr) return {};
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

// The new font is created before Reset deletes the old one. If creation fails the font is null and
// Draw uses the DC's font.
void LabelControl::RebuildFont() { font.Reset(CreateFontIndirectA(&fontRecord)); }

void LabelControl::Redraw() {
    if (window == nullptr) return;
    RECT area = {};
    // The rectangle is in screen coordinates; it is mapped into the parent's client coordinates
    // below.
    GetWindowRect(window, &area);
    // RDW_UPDATENOW paints the label before this call returns.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // What lies under a transparent label belongs to the parent; have it painted again.
    HWND parent = GetParent(window);
    if (parent == nullptr) return;
    // Two points means both corners of the rectangle are converted.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&area), 2);
    InvalidateRect(parent, &area, TRUE);
    UpdateWindow(parent);
}

// remove is applied before add, so a bit in both ends up set. An unchanged style returns early
// without SetWindowPos.
void LabelControl::ChangeStyle(int index, LONG add, LONG remove, bool frameChanged) {
    if (window == nullptr) return;
    const LONG style = GetWindowLongA(window, index);
    const LONG changed = (style & ~remove) | add;
    if (changed == style) return;
    SetWindowLongA(window, index, changed);
    // SWP_FRAMECHANGED makes the non-client area be measured again, so an edge or border that was
    // added or removed shows without a resize.
    if (frameChanged) {
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

LabelControl& LabelControl::SetBackground(COLORREF colour, COLORREF gradientEnd, bool useGradient) {
    backgroundColour = colour;
    gradientColour = gradientEnd;
    gradient = useGradient;
    // A gradient leaves the solid brush null. Draw then takes the gradient path, and the
    // text-flash off phase is black.
    backgroundBrush.Reset(useGradient ? nullptr : CreateSolidBrush(colour));
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetTextColour(COLORREF colour) {
    textColour = colour;
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetLabelText(const char* text) {
    if (window == nullptr) return *this;
    // A null text is set as empty.
    SetWindowTextA(window, text != nullptr ? text : "");
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetBold(bool bold) {
    fontRecord.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    RebuildFont();
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetFaceName(const char* faceName, BYTE charSet) {
    fontRecord.lfCharSet = charSet;
    // The record holds 31 characters and the terminator; a longer name is cut, not run on.
    const std::size_t length = faceName != nullptr ? strnlen(faceName, LF_FACESIZE - 1) : 0;
    if (length > 0) std::memcpy(fontRecord.lfFaceName, faceName, length);
    // The terminator is written even for a zero length, which leaves an empty face name.
    fontRecord.lfFaceName[length] = '\0';
    RebuildFont();
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetUnderline(BYTE underline) {
    fontRecord.lfUnderline = underline;
    RebuildFont();
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetItalic(BYTE italic) {
    fontRecord.lfItalic = italic;
    RebuildFont();
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetPointSize(int points) {
    // A point-size font of the current face on the screen; only its size is taken over.
    LOGFONTA sized = {};
    sized.lfCharSet = DEFAULT_CHARSET;
    // The whole array is copied, terminator included.
    std::memcpy(sized.lfFaceName, fontRecord.lfFaceName, sizeof(sized.lfFaceName));
    {
        ScreenDc screen;
        // The height comes from the point size and the screen's vertical dots per inch.
        sized.lfHeight = PointSizeToHeight(points, GetDeviceCaps(screen.Get(), LOGPIXELSY));
    }
    GdiObject<HFONT> temporary(CreateFontIndirectA(&sized));
    LOGFONTA created = {};
    // Only a description read in full is used; otherwise the size stays as it was and the font is
    // still rebuilt.
    if (temporary.Get() != nullptr &&
        GetObjectA(temporary.Get(), sizeof(created), &created) == sizeof(created)) {
        // Only height and width are taken over; weight, italic, rotation and face stay as they
        // were in the record.
        fontRecord.lfHeight = created.lfHeight;
        fontRecord.lfWidth = created.lfWidth;
    }
    RebuildFont();
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetSunkenEdge(bool sunken) {
    ChangeStyle(GWL_EXSTYLE, sunken ? WS_EX_STATICEDGE : 0, sunken ? 0 : WS_EX_STATICEDGE, true);
    return *this;
}

LabelControl& LabelControl::SetThinBorder(bool border) {
    ChangeStyle(GWL_STYLE, border ? WS_BORDER : 0, border ? 0 : WS_BORDER, true);
    return *this;
}

LabelControl& LabelControl::SetTransparentMode(bool transparentMode) {
    transparent = transparentMode;
    // Kept either way: the parent paints first, which an opaque label covers anyway.
    ChangeStyle(GWL_EXSTYLE, WS_EX_TRANSPARENT, 0, false);
    Redraw();
    return *this;
}

void LabelControl::SetFlashing(bool flashing, FlashKind kind) {
    // Any running timer is stopped first, so turning flashing on again restarts both the phase and
    // the interval.
    if (flashTimerStarted && window != nullptr) KillTimer(window, kFlashTimer);
    if (flashing) {
        // Starting in the off phase means the first flash tick shows the text.
        flashPhase = false;
        flashTimerStarted = true;
        if (window != nullptr) SetTimer(window, kFlashTimer, kFlashIntervalMs, nullptr);
        flashKind = kind;
    } else {
        flashKind = kNoFlash;
        // Text stopped in its off phase would stay hidden until something else repaints.
        if (window != nullptr) InvalidateRect(window, nullptr, FALSE);
    }
}

LabelControl& LabelControl::SetTextFlashing(bool flashing) {
    SetFlashing(flashing, kTextFlash);
    return *this;
}

LabelControl& LabelControl::SetBackgroundFlashing(bool flashing) {
    SetFlashing(flashing, kBackgroundFlash);
    return *this;
}

void LabelControl::SetLink(LinkKind kind, bool notify) {
    linkKind = kind;
    notifyParent = notify;
    // A static without SS_NOTIFY lets clicks through to its parent.
    ChangeStyle(GWL_STYLE, kind != kNoLink ? SS_NOTIFY : 0, kind != kNoLink ? 0 : SS_NOTIFY, false);
}

LabelControl& LabelControl::SetWebLink(bool link, bool notify) {
    SetLink(link ? kWebLink : kNoLink, notify);
    return *this;
}

LabelControl& LabelControl::SetHoverCursor(HCURSOR cursor) {
    hoverCursor = cursor;
    return *this;
}

LabelControl& LabelControl::SetRaisedText(bool raised, bool downRight) {
    raisedText = raised;
    raisedDownRight = downRight;
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetRotation(int degrees, bool rotate) {
    // LOGFONT angles are in tenths of a degree: 45 becomes 450. The font is turned even when
    // rotate is false; rotate only chooses the TextOut path in Draw.
    fontRecord.lfEscapement = degrees * 10;
    fontRecord.lfOrientation = degrees * 10;
    rotated = rotate;
    RebuildFont();
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetRaisedColour(COLORREF colour) {
    raisedColour = colour;
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetLogFont(LOGFONTA description) {
    // This replaces every field, including the angles set by SetRotation.
    fontRecord = description;
    RebuildFont();
    Redraw();
    return *this;
}

LabelControl& LabelControl::SetMailToLink(bool link, bool notify) {
    SetLink(link ? kMailLink : kNoLink, notify);
    return *this;
}

LabelControl& LabelControl::SetLinkTarget(const std::string& target) {
    // Nothing is redrawn, because the target only matters on a click.
    linkTarget = target;
    return *this;
}

}  // namespace kestrove::controls

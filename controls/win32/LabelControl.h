#pragma once
// A static-text control that draws itself: its own text colour on a solid or gradient
// background, its own font, an optional one-pixel raised copy of the text, rotated text,
// flashing on a 500 ms timer, and a click that opens a web or mail link or notifies the
// parent. It takes over an existing static control of a dialog (Attach) and paints through
// an off-screen bitmap, so it never flickers and never lets the static erase itself.
//
// With no setter called it shows the static's text as the static would: the window-text
// colour on the button-face colour, in the dialog's font, aligned and wrapped by the static's
// style. The setters that redraw need the label attached to its window first.

#include <windows.h>

#include <string>

#include "controls/win32/GdiObjects.h"
#include "controls/win32/LinkOpener.h"

namespace kestrove::controls {

class LabelControl final {
  public:
    // The WM_NOTIFY code the parent receives for a click when the label notifies instead of
    // opening its link.
    static constexpr UINT kClickNotification = 0x8200;
    // The window timer that drives flashing.
    static constexpr UINT_PTR kFlashTimer = 1;
    static constexpr UINT kFlashIntervalMs = 500;

    // Clicks on a link open it through the shell.
    LabelControl();
    // Clicks on a link open it through `opener`, which must outlive the label.
    explicit LabelControl(LinkOpener& opener);
    // Releases the brushes and the font, and gives the window back to the static if it is
    // still there.
    ~LabelControl();
    LabelControl(const LabelControl&) = delete;
    LabelControl& operator=(const LabelControl&) = delete;

    // Takes over `staticControl` by subclassing it, then takes its font. False when the label
    // already has a window, `staticControl` is not a window, or it cannot be subclassed.
    bool Attach(HWND staticControl);
    HWND Handle() const { return window; }
    // The font description the label draws with.
    const LOGFONTA& LogFont() const { return fontRecord; }

    // A solid background of `colour`, or with `useGradient` a horizontal gradient from
    // `colour` at the left edge to `gradientEnd` at the right.
    LabelControl& SetBackground(COLORREF colour, COLORREF gradientEnd, bool useGradient);
    LabelControl& SetTextColour(COLORREF colour);
    // Sets the window text; does nothing while the label has no window.
    LabelControl& SetLabelText(const char* text);
    LabelControl& SetBold(bool bold);
    // At most 31 characters of `faceName` are kept; a longer name is cut there.
    LabelControl& SetFaceName(const char* faceName, BYTE charSet);
    LabelControl& SetUnderline(BYTE underline);
    LabelControl& SetItalic(BYTE italic);
    // The height and width of a `points`-point font of the current face on the screen.
    LabelControl& SetPointSize(int points);
    LabelControl& SetSunkenEdge(bool sunken);
    LabelControl& SetThinBorder(bool border);
    // Draws straight onto the screen without a background, over whatever the parent paints.
    LabelControl& SetTransparentMode(bool transparentMode);
    // Alternates the text between its colour and the background's (black without a solid
    // background) every 500 ms, starting with the background's.
    LabelControl& SetTextFlashing(bool flashing);
    // Repaints every 500 ms; the background looks the same in both phases.
    LabelControl& SetBackgroundFlashing(bool flashing);
    // A click opens the link target (the label's text when there is none), or with
    // `notify` sends the parent WM_NOTIFY with kClickNotification instead.
    LabelControl& SetWebLink(bool link, bool notify);
    // Shown while the mouse is over the label; not owned. Null leaves the static's cursor.
    LabelControl& SetHoverCursor(HCURSOR cursor);
    // Draws a copy of the text in the raised colour one pixel to the right and down
    // (`downRight`) or to the left and up, over the text.
    LabelControl& SetRaisedText(bool raised, bool downRight);
    // With `rotate`, one line of text turned by `degrees` about the label's centre.
    LabelControl& SetRotation(int degrees, bool rotate);
    LabelControl& SetRaisedColour(COLORREF colour);
    LabelControl& SetLogFont(LOGFONTA font);
    // A click opens "mailto:" and the label's text (never the link target), or with
    // `notify` notifies the parent instead.
    LabelControl& SetMailToLink(bool link, bool notify);
    // What a web link opens; empty opens the label's text.
    LabelControl& SetLinkTarget(const std::string& target);

    // How many messages failed in the label's own handling since the process started (out of
    // memory for a text, in practice). The static's own handling took each of them over, so
    // the window stays alive; tests read this so that such a failure is never hidden.
    static long HandlerFailures();

  private:
    // The take-over step, run by Attach once the label has its window: the font the static
    // was given (a dialog's font), or the system font when it has none.
    void PreSubclassWindow();
    // The label's messages; everything it does not take goes on to the static.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    enum LinkKind { kNoLink = 0, kWebLink = 1, kMailLink = 2 };
    enum FlashKind { kNoFlash = 0, kTextFlash = 1, kBackgroundFlash = 2 };

    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
    void Detach();
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

    void OnPaint();
    void OnClick();
    void OnFlashTick();
    void OnSysColorChange();

    void Draw(HDC dc, const RECT& client, const std::string& text);
    void DrawGradient(HDC dc, const RECT& area);
    std::string WindowText() const;
    void RebuildFont();
    void Redraw();
    void SetFlashing(bool flashing, FlashKind kind);
    void SetLink(LinkKind kind, bool notify);
    void ChangeStyle(int index, LONG add, LONG remove, bool frameChanged);

    LinkOpener* linkOpener;
    HWND window = nullptr;

    COLORREF textColour;
    COLORREF raisedColour = RGB(255, 255, 255);
    GdiObject<HBRUSH> systemBrush;
    GdiObject<HBRUSH> backgroundBrush;
    LOGFONTA fontRecord = {};
    GdiObject<HFONT> font;
    bool flashPhase = false;  // false: the off phase
    bool flashTimerStarted = false;
    LinkKind linkKind = kNoLink;
    bool transparent = false;
    bool raisedText = false;
    bool notifyParent = false;
    bool rotated = false;
    FlashKind flashKind = kNoFlash;
    HCURSOR hoverCursor = nullptr;
    bool raisedDownRight = false;
    bool gradient = false;
    COLORREF gradientColour = 0;
    COLORREF backgroundColour = 0;
    std::string linkTarget;
};

}  // namespace kestrove::controls

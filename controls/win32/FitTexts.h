#pragma once
// Every text of a window shown whole: a static or button whose text, drawn with its own font,
// needs more room than the control has gets exactly the room it lacks, and the window grows
// with it (controls/TextFit.h decides how). Nothing changes where every text fits, so a window
// keeps its template's size to the pixel then. Growth stops at the work area; a wrapping text
// that needs more than that is shown in a read-only edit of the same place, font and text,
// which scrolls, so that every word can still be read.

#include <windows.h>

namespace kestrove::controls {

struct FitOutcome {
    int grewDown = 0;   // pixels the window grew in height
    int grewRight = 0;  // pixels it grew in width
    int scrolled = 0;   // texts now shown in a scrolling edit
};

// Fits every direct child of `window` (a dialog, before it is shown or while it is), keeping
// the window's centre where it was and the window inside `workArea` (screen coordinates).
FitOutcome FitTexts(HWND window, const RECT& workArea);

// The usable part of the screen `window` is on (the task bar left out).
RECT WorkAreaOf(HWND window);

// What a text needs in `control`, measured as the control draws it, with its own font: the
// height of its lines wrapped at the control's width for a wrapping static, else the width of
// its one line. `wordTooLong` is set when a single word is wider than the control.
struct TextNeed {
    bool wraps = false;
    int needed = 0;
    int available = 0;
    bool wordTooLong = false;
};
bool MeasureText(HWND control, TextNeed& need);

}  // namespace kestrove::controls

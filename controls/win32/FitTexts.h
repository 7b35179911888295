#pragma once
// Every text of a window shown whole: a static or button whose text, drawn with its own font,
// needs more room than the control has gets exactly the room it lacks, and the window grows
// with it (controls/TextFit.h decides how). Nothing changes where every text fits, so a window
// keeps its template's size to the pixel then. Growth stops at the work area; a wrapping text
// that needs more than that is shown in a read-only edit of the same place, font and text,
// which scrolls, so that every word can still be read.

#include <windows.h>

namespace kestrove::controls {

// Fits every direct child of `window` (a dialog, before it is shown or while it is), keeping
// the window's centre where it was and the window inside `workArea` (screen coordinates).
void FitTexts(HWND window, const RECT& workArea);

// The usable part of the screen `window` is on (the task bar left out).
RECT WorkAreaOf(HWND window);

}  // namespace kestrove::controls

#pragma once
// Drives a program's dialogs from another process in the same Wine prefix, the way a person
// would see them: finding them, reading their texts, enabled state and focus, and posting
// clicks and keys.

#include <windows.h>

#include <string>
#include <vector>

namespace kestrove::driving {

// The visible top-level dialogs (#32770) of process `pid`.
std::vector<HWND> VisibleDialogs(DWORD pid);
// Every top-level dialog of process `pid`, shown or not yet shown.
std::vector<HWND> Dialogs(DWORD pid);
// The visible dialog of process `pid` that has a child with id `withId` and none with
// `withoutId` (0: no such condition), waiting up to `ms`; null if none appeared.
HWND WaitForDialogWith(DWORD pid, int withId, DWORD ms, int withoutId = 0);

// Returns once the thread of `window` has taken a message sent to it, which a thread does
// only when it asks its queue for more: so the handler it was running has returned, or has
// opened a window of its own with a message loop (and that window exists now). False when
// it took none within `ms` (hung, or gone). Use it after an awaited event (a window closed,
// a text written), never right after posting: a sent message overtakes posted ones.
bool WaitUntilIdle(HWND window, DWORD ms = 10000);

// The first 1023 characters of `window`'s text.
std::string Text(HWND window);
// All of it, however long.
std::string WholeText(HWND window);
// The window's text as UTF-16, for texts outside the reader's ANSI code page.
std::wstring WideText(HWND window);
// The window with the keyboard focus in `window`'s thread.
HWND FocusOf(HWND window);

// Posts a key press (down and up) to `window`, as the keyboard would through the queue.
void PostKey(HWND window, WPARAM key);
// Posts BM_CLICK to `dialog`'s button `id`. Posted, never sent: a handler that opens a modal
// box would hold a sent click until the box closed.
void Press(HWND dialog, int id);

// A message box as a person reads it. Its text is the static with id 0xFFFF.
struct MessageBoxView {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::string caption;
    std::string text;
};
// The visible message box of process `pid`, waiting up to `ms`; `window` is null if none
// appeared. A dialog whose 0xFFFF child is an icon (the About dialog's) is not a message box.
MessageBoxView WaitForMessageBox(DWORD pid, DWORD ms);
bool IsMessageBox(HWND window);

}  // namespace kestrove::driving

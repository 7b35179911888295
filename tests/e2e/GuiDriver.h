#pragma once
// Drives Kestrove.exe from another process in the same Wine prefix, the way a person would
// see it: its windows, texts, enabled state and focus, and posted clicks and keys.

#include <windows.h>

#include <string>
#include <vector>

namespace kestrove::e2e {

// Copies the program under test (KESTROVE_EXE, a Unix path) to C:\Kestrove and returns the
// Windows path of the copy.
std::string InstallProgram();
// Writes C:\Kestrove\lang\<name> with exactly these bytes.
bool InstallLanguageFile(const std::string& name, const std::string& bytes);
// Copies the shipped language files (the folder KESTROVE_LANG, a Unix path) to
// C:\Kestrove\lang and returns that folder, or "" on failure.
std::string InstallShippedLanguages();
// A Unix path as Wine's drive Z: shows it.
std::string WindowsPath(const std::string& unixPath);

// Copies the program under test into `folder` (made if need be), a wide path that may hold
// characters outside the ANSI code page, and returns the copy's path; empty on failure.
std::wstring InstallProgramIn(const std::wstring& folder);
// A monotonic clock in milliseconds, for the timing tools.
double MillisecondsNow();
// Writes `path` with exactly these bytes, making its folder if need be.
bool WriteBytes(const std::wstring& path, const std::string& bytes);

class Program {
  public:
    // Starts the program in `currentDirectory`, or in the driver's own when it is empty.
    explicit Program(const std::string& path, const std::string& currentDirectory = "");
    explicit Program(const std::wstring& path);
    ~Program();  // ends the process if it is still running
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return info.hProcess != nullptr; }
    DWORD Id() const { return info.dwProcessId; }
    // True when the process ended within `ms`.
    bool WaitForExit(DWORD ms);
    bool Running() { return WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code as text, for failure messages ("running" while it runs).
    std::string ExitStatus();
    // The process's visible top-level dialog, waiting up to `ms`; nullptr if none appeared.
    HWND WaitForDialog(DWORD ms);

  private:
    PROCESS_INFORMATION info{};
};

// The visible top-level dialogs (#32770) of process `pid`.
std::vector<HWND> VisibleDialogs(DWORD pid);
// The first 1023 characters of `window`'s text.
std::string Text(HWND window);
// All of it, however long.
std::string WholeText(HWND window);
// The window with the keyboard focus in `window`'s thread.
HWND FocusOf(HWND window);
// Polls `condition` every 20 ms until it holds or `ms` pass.
bool WaitUntil(DWORD ms, bool (*condition)(void*), void* context);
template <typename F>
bool WaitFor(DWORD ms, F&& f) {
    return WaitUntil(
        ms, [](void* c) { return (*static_cast<F*>(c))(); }, &f);
}
// Posts a key press (down and up) to `window`, as the keyboard would through the queue.
void PostKey(HWND window, WPARAM key);
// Posts BM_CLICK to `dialog`'s button `id`. Posted, never sent: a handler that opens a modal
// box would hold a sent click until the box closed.
void Press(HWND dialog, int id);
// The window's text as UTF-16, for texts outside the reader's ANSI code page.
std::wstring WideText(HWND window);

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
// The visible dialog of process `pid` that has a child with id `withId` and none with
// `withoutId` (0: no such condition), waiting up to `ms`; null if none appeared.
HWND WaitForDialogWith(DWORD pid, int withId, DWORD ms, int withoutId = 0);

}  // namespace kestrove::e2e

namespace kestrove::e2e {

// The items of `dialog`'s system menu, read inside its process through the menu probe DLL:
// one line per item, "<id>\t<text>" or "-" for a separator. Empty if the probe got no answer.
std::string SystemMenuItems(HWND dialog);

}  // namespace kestrove::e2e

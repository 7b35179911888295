#pragma once
// A small base for our dialogs: a static procedure finds the object, and a switch calls the
// virtual handlers. A dialog runs either modally (DoModal, with its own loop, so that a dialog
// can look at keyboard messages before the dialog manager does) or modelessly (Create, on
// whatever loop the caller runs). The two differ only in how they end: EndDialog leaves the
// modal loop, or destroys the modeless window.
//
// Dialogs are created from their templates with the wide API, so that template texts in any
// script (the About dialog's Chinese caption) reach the screen whatever the system's ANSI code
// page; the rest of the program still speaks ANSI to them, which Windows converts.
//
// A dialog's owner is given when it is made (the main window has none); a modal dialog disables
// its owner while it runs. A dialog given a catalogue is translated from it before its own
// initialisation runs (i18n/TranslateDialog.h), so every dialog is translated once, the same way;
// after it, every text the dialog shows is given the room it needs (controls/win32/FitTexts.h).
//
// No C++ exception may unwind through the system's frames that call a dialog procedure, so
// the static procedure catches whatever a handler throws and keeps it; the modal loop that
// dispatched the message then ends, closes its window and throws it again in our own frames.

#include <windows.h>

#include <exception>
#include <utility>

namespace kestrove::i18n {
class StringCatalog;
}

namespace kestrove::platform {

class DialogBase {
  public:
    // `texts` may be null for a dialog whose texts all come from its caller; it must outlive
    // the dialog otherwise.
    DialogBase(int resourceId, HWND owner, const i18n::StringCatalog* texts);
    virtual ~DialogBase();
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // Creates the dialog from its resource, disables its owner while it runs, and returns
    // the result given to EndDialog, or -1 when the dialog could not be created. Throws what
    // a handler of this dialog (or of a window it dispatched for) threw, after closing it.
    INT_PTR DoModal();
    // Creates the dialog modelessly, owned by its owner, and shows it unless `show` is false;
    // false when it could not be created. It lives until EndDialog, Destroy or this object's
    // end.
    bool Create(bool show = true);
    // Modal: leaves the loop with `result`. Modeless: destroys the window.
    void EndDialog(INT_PTR result);
    void Destroy();

    HWND Handle() const { return window; }
    HWND Item(int id) const { return GetDlgItem(window, id); }

    // Throws, once, what a dialog procedure caught since the last call; for code that runs
    // a message loop of its own.
    static void RethrowPending();

  protected:
    HWND Owner() const { return owner; }
    // Gives every text of the window the room it needs; for a dialog that sets a text after
    // its initialisation.
    void FitTexts();
    // Return TRUE to let the dialog manager focus the first tab stop. Runs after the dialog's
    // texts were translated.
    virtual BOOL OnInitDialog() { return TRUE; }
    // Default: IDOK and IDCANCEL end the dialog with that result, as dialog frameworks do.
    virtual bool OnCommand(WORD id, WORD code, HWND control);
    virtual bool OnTimer(UINT_PTR id);
    // True when the message was handled and must go no further.
    virtual bool PreTranslateMessage(MSG& message);
    // The message switch. Returns what the dialog procedure returns; FALSE means "not handled".
    virtual INT_PTR WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    // Windows' dialog manager lets Enter in a multi-line edit that does not take Return press
    // the default button, IDOK when there is none; Wine's edit control does nothing then.
    // Doing it here gives the same behaviour on both.
    bool PressDefaultOnReturnInMultilineEdit(const MSG& message);
    HWND CreateWindowFromResource();
    // The dialog's caption and control texts from the catalogue, before OnInitDialog.
    void Translate();
    void DestroyOwnWindow();

    static INT_PTR CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    int resourceId;
    HWND owner;
    const i18n::StringCatalog* texts;
    HWND window = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR result = -1;
};

}  // namespace kestrove::platform

#pragma once
// A small base for our dialogs: a static procedure finds the object, and a switch calls the
// virtual handlers. DoModal runs its own modal loop so that a dialog can look at keyboard
// messages before the dialog manager does (the main dialog swallows Esc there).

#include <windows.h>

namespace kestrove::platform {

class DialogBase {
  public:
    DialogBase(int resourceId, HWND parent);
    virtual ~DialogBase();
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // Creates the dialog from its resource, disables the parent while it runs, and returns
    // the result given to EndDialog, or -1 when the dialog could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result);

    HWND Handle() const { return window; }
    HWND Item(int id) const { return GetDlgItem(window, id); }

  protected:
    // Return TRUE to let the dialog manager focus the first tab stop.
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

    static INT_PTR CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    int resourceId;
    HWND parent;
    HWND window = nullptr;
    bool ended = false;
    INT_PTR result = -1;
};

}  // namespace kestrove::platform

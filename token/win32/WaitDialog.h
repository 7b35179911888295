#pragma once
// The wait window: a captionless box with one line of text, shown over the main dialog while
// the token is wiped. The call into the module runs on a thread of its own, so this window and
// the dialog under it keep painting; it is drawn at once all the same, so that it is on screen
// the moment the call starts.

#include <string>

#include "platform/win32/DialogBase.h"

namespace kestrove::token {

class WaitDialog : public platform::DialogBase {
  public:
    explicit WaitDialog(HWND owner);

    // The one text, shown in control 1014; not translated, the caller fetches it.
    std::string text;

    // Creates the window, puts the text in it, centres it over the owner, shows it and paints
    // it and then the owner. False when the window could not be created.
    bool Show();
    // Hides and destroys the window, and repaints the owner at once.
    void End();

  protected:
    // Esc, Enter and Alt+F4 end nothing here: the window goes when the call it stands for
    // has come back.
    bool OnCommand(WORD id, WORD code, HWND control) override;

  private:
    void CentreOverOwner();
};

}  // namespace kestrove::token

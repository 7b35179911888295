#pragma once
// The wait window: a captionless box with one line of text, shown over the main dialog while
// the token is wiped. The call into the module blocks the only user-interface thread, so
// nothing is painted while it runs: the window and the dialog under it must be drawn before.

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

  private:
    void CentreOverOwner();
};

}  // namespace kestrove::token

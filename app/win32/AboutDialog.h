#pragma once
// The About dialog: the icon, the program's name, its version and one line about it, opened
// from the main window's system menu.

#include "platform/WindowTree.h"
#include "platform/win32/DialogBase.h"

namespace kestrove::app {

class AboutDialog : public platform::DialogBase {
  public:
    // No parent: like every dialog without one, it is owned by the main window.
    explicit AboutDialog(platform::WindowTree& windows);

  protected:
    BOOL OnInitDialog() override;

  private:
    platform::WindowTree& windows;
};

}  // namespace kestrove::app

#pragma once
// The confirmation before a token is wiped: the warning icon, the warning text and OK and
// Cancel. Its caption and text are its own; the caller only learns whether OK ended it.

#include "controls/win32/LabelControl.h"
#include "platform/WindowTree.h"
#include "platform/win32/DialogBase.h"

namespace kestrove::app {

class MessageDialog : public platform::DialogBase {
  public:
    // No parent: like every dialog without one, it is owned by the main window.
    explicit MessageDialog(platform::WindowTree& windows);

  protected:
    BOOL OnInitDialog() override;

  private:
    platform::WindowTree& windows;
    // Takes over the static that shows the warning; the label's defaults, nothing more.
    controls::LabelControl warningLabel;
};

}  // namespace kestrove::app

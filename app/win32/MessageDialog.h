#pragma once
// The confirmation before a token is wiped: the warning icon, the warning text and OK and
// Cancel. Its caption and text are its own; the caller only learns whether OK ended it.

#include "controls/win32/LabelControl.h"
#include "i18n/StringCatalog.h"
#include "platform/win32/DialogBase.h"

namespace kestrove::app {

class MessageDialog : public platform::DialogBase {
  public:
    MessageDialog(HWND owner, const i18n::StringCatalog& texts);

  protected:
    BOOL OnInitDialog() override;

  private:
    const i18n::StringCatalog& texts;
    // Takes over the static that shows the warning; the label's defaults, nothing more.
    controls::LabelControl warningLabel;
};

}  // namespace kestrove::app

#pragma once
// The About dialog: the icon, the program's name, its version and one line about it, opened
// from the main window's system menu.

#include "i18n/StringCatalog.h"
#include "platform/win32/DialogBase.h"

namespace kestrove::app {

class AboutDialog : public platform::DialogBase {
  public:
    AboutDialog(HWND owner, const i18n::StringCatalog& texts);

  protected:
    BOOL OnInitDialog() override;
};

}  // namespace kestrove::app

#include "app/win32/AboutDialog.h"

#include "res/resource.h"

namespace kestrove::app {

AboutDialog::AboutDialog(HWND owner, const i18n::StringCatalog& texts)
    : DialogBase(IDD_ABOUT, owner, &texts) {}

BOOL AboutDialog::OnInitDialog() {
    return TRUE;  // the dialog manager focuses the first tab stop: OK
}

}  // namespace kestrove::app

#include "app/win32/AboutDialog.h"

#include "i18n/StringCatalog.h"
#include "i18n/TranslateDialog.h"
#include "res/resource.h"

namespace kestrove::app {

AboutDialog::AboutDialog(platform::WindowTree& windows)
    : DialogBase(IDD_ABOUT, nullptr), windows(windows) {}

BOOL AboutDialog::OnInitDialog() {
    DialogBase::OnInitDialog();
    i18n::TranslateDialog(i18n::StringCatalog::Instance(), windows,
                          reinterpret_cast<platform::WindowRef>(Handle()), IDD_ABOUT);
    return TRUE;  // the dialog manager focuses the first tab stop: OK
}

}  // namespace kestrove::app

#include "app/win32/MessageDialog.h"

#include <string>

#include "i18n/StringCatalog.h"
#include "i18n/TranslateDialog.h"
#include "res/resource.h"

namespace kestrove::app {

MessageDialog::MessageDialog(platform::WindowTree& windows)
    : DialogBase(IDD_MESSAGE, nullptr), windows(windows) {}

BOOL MessageDialog::OnInitDialog() {
    DialogBase::OnInitDialog();
    // Bound before anything sets a text, as data exchange would; should the static refuse
    // to be taken over, it shows the same text plainly.
    const bool labelled = warningLabel.Attach(Item(IDC_WARNING_TEXT));
    i18n::TranslateDialog(i18n::StringCatalog::Instance(), windows,
                          reinterpret_cast<platform::WindowRef>(Handle()), IDD_MESSAGE);
    // Ours win over the translated ones: the caption is always the tool's caption text (102,
    // never 132), and the warning is always text 1010, never the template's placeholder.
    const std::string caption = i18n::GetString(text::Caption);
    const std::string warning = i18n::GetString(text::InitializeWarning);
    SetWindowTextA(Handle(), caption.c_str());
    if (labelled) {
        warningLabel.SetLabelText(warning.c_str());
    } else {
        SetDlgItemTextA(Handle(), IDC_WARNING_TEXT, warning.c_str());
    }
    return TRUE;  // the dialog manager focuses the first tab stop: OK
}

}  // namespace kestrove::app

#include "app/win32/MessageDialog.h"

#include <string>

#include "res/resource.h"

namespace kestrove::app {

MessageDialog::MessageDialog(HWND owner, const i18n::StringCatalog& texts)
    : DialogBase(IDD_MESSAGE, owner, &texts), texts(texts) {}

BOOL MessageDialog::OnInitDialog() {
    // Should the static refuse to be taken over, it shows the same text plainly.
    const bool labelled = warningLabel.Attach(Item(IDC_WARNING_TEXT));
    // Ours win over the translated ones: the caption is always the tool's caption text (102,
    // never 132), and the warning is always text 1010, never the template's placeholder.
    const std::string caption = texts.GetString(text::Caption);
    const std::string warning = texts.GetString(text::InitializeWarning);
    SetWindowTextA(Handle(), caption.c_str());
    if (labelled) {
        warningLabel.SetLabelText(warning.c_str());
    } else {
        SetDlgItemTextA(Handle(), IDC_WARNING_TEXT, warning.c_str());
    }
    return TRUE;  // the dialog manager focuses the first tab stop: OK
}

}  // namespace kestrove::app

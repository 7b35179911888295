#pragma once
// The new user PIN typed twice, and in the Change PIN dialog first the current one. OK is
// enabled only while the entries are acceptable (the current PIN, where the dialog asks for
// it, not empty; the new one equal to its confirmation, 6 to 15 bytes), and the OK handler
// judges them again, since Enter can reach it whatever the button's state. The entries are
// secrets: every copy this dialog makes of them is wiped.

#include <cstddef>
#include <string>

#include "common/Secret.h"
#include "i18n/StringCatalog.h"
#include "platform/win32/DialogBase.h"

namespace kestrove::token {

class PinDialog : public platform::DialogBase {
  public:
    // The new-PIN dialog, owned by `owner` (the main window), with its texts and messages
    // from `texts`.
    PinDialog(HWND owner, const i18n::StringCatalog& texts);

    // The window caption and the caption of the dialog's own message boxes; text 102 unless
    // the caller sets another before DoModal.
    std::string captionText;

    // After DoModal returned IDOK: the new PIN, equal to its confirmation, and the current
    // PIN (not empty) where the dialog asks for one. Wiped with the dialog, and at once when
    // the dialog is cancelled.
    const common::Secret& NewPin() const { return newPin; }
    const common::Secret& CurrentPin() const { return currentPin; }

  protected:
    // A dialog from template `resourceId`: it asks for the current PIN when the template has
    // that field (IDC_CURRENT_PIN).
    PinDialog(int resourceId, HWND owner, const i18n::StringCatalog& texts);

    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

  private:
    // Data exchange: the entries from the edit controls into the members, and the two new
    // ones back.
    void ReadEntries();
    void WriteNewEntries();
    void OnEntryChanged();
    void OnOk();
    void Focus(HWND edit);
    void Warn(const std::string& text);
    void WipeAll();

    const i18n::StringCatalog& texts;
    HWND currentPinEdit = nullptr;  // null in a dialog that does not ask for it
    HWND newPinEdit = nullptr;
    HWND confirmationEdit = nullptr;
    common::Secret currentPin;
    common::Secret newPin;
    common::Secret confirmation;
    bool writingEntries = false;
};

// Change PIN's dialog: the PIN dialog with the current PIN above the new one.
class ChangePinDialog : public PinDialog {
  public:
    ChangePinDialog(HWND owner, const i18n::StringCatalog& texts);
};

}  // namespace kestrove::token

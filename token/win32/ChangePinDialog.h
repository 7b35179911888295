#pragma once
// The current PIN, and the new one typed twice. OK is enabled only while the current PIN is
// not empty and the new entries are acceptable (equal, 6 to 15 bytes); the OK handler judges
// them again, since Enter can reach it whatever the button's state. The entries are secrets:
// every copy this dialog makes of them is wiped.

#include <string>

#include "common/Secret.h"
#include "i18n/StringCatalog.h"
#include "platform/win32/DialogBase.h"

namespace kestrove::token {

class ChangePinDialog : public platform::DialogBase {
  public:
    // Owned by `owner` (the main window), with its texts and messages from `texts`.
    ChangePinDialog(HWND owner, const i18n::StringCatalog& texts);

    // The window caption and the caption of the dialog's own message boxes; text 102 unless
    // the caller sets another before DoModal.
    std::string captionText;

    // After DoModal returned IDOK: the current PIN (not empty) and the new one, equal to its
    // confirmation. Wiped with the dialog, and at once when the dialog is cancelled.
    const common::Secret& CurrentPin() const { return currentPin; }
    const common::Secret& NewPin() const { return newPin; }

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

  private:
    // Data exchange: the three entries from the edit controls into the members, and the two
    // new ones back.
    void ReadEntries();
    void WriteNewEntries();
    void OnEntryChanged();
    void OnOk();
    void Focus(HWND edit);
    void Warn(const std::string& text);
    void WipeAll();

    const i18n::StringCatalog& texts;
    HWND currentPinEdit = nullptr;
    HWND newPinEdit = nullptr;
    HWND confirmationEdit = nullptr;
    common::Secret currentPin;
    common::Secret newPin;
    common::Secret confirmation;
    bool writingEntries = false;
};

}  // namespace kestrove::token

#pragma once
// The new user PIN, typed twice. OK is enabled only while both entries are acceptable (equal,
// 6 to 15 bytes), and the OK handler judges them again, since Enter can reach it whatever the
// button's state. The entries are secrets: every copy this dialog makes of them is wiped.

#include <cstddef>
#include <string>

#include "common/Secret.h"
#include "i18n/StringCatalog.h"
#include "platform/win32/DialogBase.h"

namespace kestrove::token {

class PinDialog : public platform::DialogBase {
  public:
    // Owned by `owner` (the main window), with its texts and messages from `texts`.
    PinDialog(HWND owner, const i18n::StringCatalog& texts);

    // The window caption and the caption of the dialog's own message boxes; text 102 unless
    // the caller sets another before DoModal.
    std::string captionText;

    // After DoModal returned IDOK: the new PIN, equal to its confirmation. Wiped with the
    // dialog, and at once when the dialog is cancelled.
    const common::Secret& NewPin() const { return newPin; }

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

  private:
    // Data exchange: both entries from the edit controls into the members, and back.
    void ReadEntries();
    void WriteEntries();
    void OnEntryChanged();
    void OnOk();
    void FocusNewPin();
    void Warn(const std::string& text);

    const i18n::StringCatalog& texts;
    HWND newPinEdit = nullptr;
    HWND confirmationEdit = nullptr;
    common::Secret newPin;
    common::Secret confirmation;
    bool writingEntries = false;
};

}  // namespace kestrove::token

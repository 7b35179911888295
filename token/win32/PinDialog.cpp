#include "token/win32/PinDialog.h"

#include "res/resource.h"
#include "token/PinRules.h"
#include "token/win32/SecretEdit.h"

namespace kestrove::token {

PinDialog::PinDialog(HWND owner, const i18n::StringCatalog& texts)
    : DialogBase(IDD_PIN, owner, &texts),
      captionText(texts.GetString(text::Caption)),
      texts(texts) {}

BOOL PinDialog::OnInitDialog() {
    newPinEdit = Item(IDC_NEW_PIN);
    confirmationEdit = Item(IDC_CONFIRM_PIN);
    SetWindowTextA(Handle(), captionText.c_str());
    SendMessageW(newPinEdit, EM_LIMITTEXT, kMaxPinLength, 0);
    SendMessageW(confirmationEdit, EM_LIMITTEXT, kMaxPinLength, 0);
    EnableWindow(Item(IDOK), FALSE);
    FocusNewPin();
    return FALSE;  // the focus is set
}

bool PinDialog::OnCommand(WORD id, WORD code, HWND control) {
    if ((id == IDC_NEW_PIN || id == IDC_CONFIRM_PIN) && code == EN_CHANGE) {
        // Our own writes change the fields one after the other; reading both in between
        // would take the old text of the second back into the members.
        if (!writingEntries) OnEntryChanged();
        return true;
    }
    if (id == IDOK) {
        OnOk();
        return true;
    }
    if (id == IDCANCEL) {
        // Nothing typed is kept once the user has given up.
        newPin.Wipe();
        confirmation.Wipe();
    }
    return DialogBase::OnCommand(id, code, control);
}

void PinDialog::ReadEntries() {
    ReadSecret(newPinEdit, newPin);
    ReadSecret(confirmationEdit, confirmation);
}

void PinDialog::WriteEntries() {
    writingEntries = true;
    SetWindowTextA(newPinEdit, newPin.CStr());
    SetWindowTextA(confirmationEdit, confirmation.CStr());
    writingEntries = false;
    OnEntryChanged();
}

void PinDialog::OnEntryChanged() {
    ReadEntries();
    const bool acceptable = PinEntriesAcceptable(newPin.Text(), confirmation.Text());
    EnableWindow(Item(IDOK), acceptable ? TRUE : FALSE);
}

void PinDialog::OnOk() {
    ReadEntries();
    switch (JudgePinEntries(newPin.Text(), confirmation.Text())) {
        case PinEntryOutcome::BadLength:
            Warn(texts.GetString(text::PinLengthInvalid));
            FocusNewPin();
            return;
        case PinEntryOutcome::Differ:
            // Emptied before the box, so the user sees fresh fields behind it.
            newPin.Wipe();
            confirmation.Wipe();
            FocusNewPin();
            WriteEntries();
            Warn(texts.GetString(text::PinsDiffer));
            return;
        case PinEntryOutcome::Accept:
            // Only the new PIN is handed out; its twin goes now.
            confirmation.Wipe();
            EndDialog(IDOK);
            return;
    }
}

void PinDialog::FocusNewPin() {
    SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(newPinEdit), TRUE);
}

void PinDialog::Warn(const std::string& text) {
    MessageBoxA(Handle(), text.c_str(), captionText.c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace kestrove::token

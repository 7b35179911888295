#include "token/win32/PinDialog.h"

#include "res/resource.h"
#include "token/PinRules.h"
#include "token/win32/SecretEdit.h"

namespace kestrove::token {

PinDialog::PinDialog(HWND owner, const i18n::StringCatalog& texts)
    : PinDialog(IDD_PIN, owner, texts) {}

PinDialog::PinDialog(int resourceId, HWND owner, const i18n::StringCatalog& texts)
    : DialogBase(resourceId, owner, &texts),
      captionText(texts.GetString(text::Caption)),
      texts(texts) {}

ChangePinDialog::ChangePinDialog(HWND owner, const i18n::StringCatalog& texts)
    : PinDialog(IDD_CHANGE_PIN, owner, texts) {}

BOOL PinDialog::OnInitDialog() {
    currentPinEdit = Item(IDC_CURRENT_PIN);
    newPinEdit = Item(IDC_NEW_PIN);
    confirmationEdit = Item(IDC_CONFIRM_PIN);
    SetWindowTextA(Handle(), captionText.c_str());
    SendMessageW(newPinEdit, EM_LIMITTEXT, kMaxPinLength, 0);
    SendMessageW(confirmationEdit, EM_LIMITTEXT, kMaxPinLength, 0);
    EnableWindow(Item(IDOK), FALSE);
    if (currentPinEdit != nullptr) {
        SetWindowTextA(Item(IDC_CURRENT_PIN_LABEL), texts.GetString(text::CurrentPinLabel).c_str());
        // The current PIN is whatever the token was given, which no rule of ours bounded; a
        // Secret holds it whole up to its capacity, and the edit keeps it within that.
        SendMessageW(currentPinEdit, EM_LIMITTEXT, common::Secret::kCapacity - 1, 0);
        Focus(currentPinEdit);
    } else {
        Focus(newPinEdit);
    }
    return FALSE;  // the focus is set
}

bool PinDialog::OnCommand(WORD id, WORD code, HWND control) {
    if ((id == IDC_CURRENT_PIN || id == IDC_NEW_PIN || id == IDC_CONFIRM_PIN) &&
        code == EN_CHANGE) {
        // Our own writes change the fields one after the other; reading them in between
        // would take the old text of the second back into the members.
        if (!writingEntries) OnEntryChanged();
        return true;
    }
    if (id == IDOK) {
        OnOk();
        return true;
    }
    // Cancel, Esc and the close box all come here: nothing typed is kept once the user has
    // given up.
    if (id == IDCANCEL) WipeAll();
    return DialogBase::OnCommand(id, code, control);
}

void PinDialog::ReadEntries() {
    if (currentPinEdit != nullptr) ReadSecret(currentPinEdit, currentPin);
    ReadSecret(newPinEdit, newPin);
    ReadSecret(confirmationEdit, confirmation);
}

void PinDialog::WriteNewEntries() {
    writingEntries = true;
    SetWindowTextA(newPinEdit, newPin.CStr());
    SetWindowTextA(confirmationEdit, confirmation.CStr());
    writingEntries = false;
    OnEntryChanged();
}

void PinDialog::OnEntryChanged() {
    ReadEntries();
    const bool currentGiven = currentPinEdit == nullptr || !currentPin.Empty();
    const bool acceptable =
        currentGiven && PinEntriesAcceptable(newPin.Text(), confirmation.Text());
    EnableWindow(Item(IDOK), acceptable ? TRUE : FALSE);
}

void PinDialog::OnOk() {
    ReadEntries();
    if (currentPinEdit != nullptr && currentPin.Empty()) {
        // Nothing to warn about that the empty field does not say itself.
        Focus(currentPinEdit);
        return;
    }
    switch (JudgePinEntries(newPin.Text(), confirmation.Text())) {
        case PinEntryOutcome::BadLength:
            Warn(texts.GetString(text::PinLengthInvalid));
            Focus(newPinEdit);
            return;
        case PinEntryOutcome::Differ:
            // Emptied before the box, so the user sees fresh fields behind it.
            newPin.Wipe();
            confirmation.Wipe();
            Focus(newPinEdit);
            WriteNewEntries();
            Warn(texts.GetString(text::PinsDiffer));
            return;
        case PinEntryOutcome::Accept:
            // Only the PINs asked for are handed out; the new one's twin goes now.
            confirmation.Wipe();
            EndDialog(IDOK);
            return;
    }
}

void PinDialog::WipeAll() {
    currentPin.Wipe();
    newPin.Wipe();
    confirmation.Wipe();
}

void PinDialog::Focus(HWND edit) {
    SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
}

void PinDialog::Warn(const std::string& text) {
    MessageBoxA(Handle(), text.c_str(), captionText.c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace kestrove::token

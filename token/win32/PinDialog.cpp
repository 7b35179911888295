#include "token/win32/PinDialog.h"

#include "res/resource.h"
#include "token/PinRules.h"

namespace kestrove::token {

namespace {

// Room for what an edit control may hold here: its limit keeps typing and pasting to 15
// characters, but a text set from outside can be longer, and a character of the ANSI code
// page can take several bytes. A longer text is cut, and is still too long for a PIN.
constexpr int kWideRoom = 64;
constexpr int kAnsiRoom = 4 * kWideRoom;

// The edit's text as ANSI bytes, the way the PIN is counted and handed on. Read as UTF-16 and
// converted here, so that the only copies are these two buffers, which are wiped before they
// go; reading it with GetWindowTextA would leave a converted copy in the system's memory.
void ReadSecret(HWND edit, common::Secret& into) {
    wchar_t wide[kWideRoom] = {};
    char ansi[kAnsiRoom] = {};
    const int length = GetWindowTextW(edit, wide, kWideRoom);
    int bytes = 0;
    if (length > 0) {
        bytes = WideCharToMultiByte(CP_ACP, 0, wide, length, ansi, kAnsiRoom, nullptr, nullptr);
    }
    into.Assign(std::string_view(ansi, bytes > 0 ? static_cast<std::size_t>(bytes) : 0));
    common::WipeBytes(wide, sizeof(wide));
    common::WipeBytes(ansi, sizeof(ansi));
}

}  // namespace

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

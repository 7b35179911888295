#include "token/win32/WaitDialog.h"

#include "common/Placement.h"
#include "controls/win32/FitTexts.h"
#include "res/resource.h"

namespace kestrove::token {

namespace {

common::Rect ToRect(const RECT& r) { return common::Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// Its one text comes from the caller; the template has nothing to translate.
WaitDialog::WaitDialog(HWND owner) : DialogBase(IDD_WAIT, owner, nullptr) {}

bool WaitDialog::Show() {
    // Created hidden and placed before it is shown, so it never flashes at the template's
    // place.
    if (!Create(false)) return false;
    SetDlgItemTextA(Handle(), IDC_WAIT_TEXT, text.c_str());
    FitTexts();
    CentreOverOwner();
    ShowWindow(Handle(), SW_SHOW);
    UpdateWindow(Handle());
    if (Owner() != nullptr) UpdateWindow(Owner());
    // Should the call have to run on this thread (no thread could be made for it), the thread
    // processes nothing until it returns. Windows has put the painted pixels on the screen by
    // now; Wine copies a window's drawing to the screen when its thread looks at its queue,
    // so look once, taking nothing out of it.
    GdiFlush();
    MSG pending;
    PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
    return true;
}

bool WaitDialog::OnCommand(WORD /*id*/, WORD /*code*/, HWND /*control*/) { return true; }

void WaitDialog::End() {
    if (Handle() != nullptr) {
        ShowWindow(Handle(), SW_HIDE);
        Destroy();
    }
    if (Owner() != nullptr) UpdateWindow(Owner());
}

void WaitDialog::CentreOverOwner() {
    RECT own{};
    RECT under{};
    if (Owner() == nullptr || !GetWindowRect(Handle(), &own) || !GetWindowRect(Owner(), &under)) {
        return;
    }
    const common::Point at =
        common::CenteredOver(ToRect(under), own.right - own.left, own.bottom - own.top,
                             ToRect(controls::WorkAreaOf(Owner())));
    SetWindowPos(Handle(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kestrove::token

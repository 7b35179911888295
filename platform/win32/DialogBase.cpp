#include "platform/win32/DialogBase.h"

#include "controls/win32/FitTexts.h"
#include "i18n/TranslateDialog.h"
#include "platform/win32/Win32WindowTree.h"

namespace kestrove::platform {

namespace {
// What a dialog procedure caught and has not yet been thrown again. There is one user-interface
// thread, and the first exception wins: the ones after it only come from unwinding dialogs.
std::exception_ptr pendingException;
}  // namespace

DialogBase::DialogBase(int resourceId, HWND owner, const i18n::StringCatalog* texts)
    : resourceId(resourceId), owner(owner), texts(texts) {}

DialogBase::~DialogBase() { DestroyOwnWindow(); }

void DialogBase::RethrowPending() {
    if (pendingException) std::rethrow_exception(std::exchange(pendingException, nullptr));
}

HWND DialogBase::CreateWindowFromResource() {
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), owner,
                              StaticProc, reinterpret_cast<LPARAM>(this));
}

void DialogBase::DestroyOwnWindow() {
    if (window == nullptr) return;
    HWND closing = window;
    window = nullptr;
    // Detached first, so that the messages of its destruction reach no handler of ours.
    if (IsWindow(closing)) {
        SetWindowLongPtrA(closing, DWLP_USER, 0);
        DestroyWindow(closing);
    }
}

INT_PTR DialogBase::DoModal() {
    modal = true;
    ended = false;
    result = -1;
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    HWND created = CreateWindowFromResource();
    if (created == nullptr || pendingException) {
        DestroyOwnWindow();
        RethrowPending();
        return -1;
    }
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    // A template without WS_VISIBLE is shown here, as the system's modal dialog boxes do.
    if (!ended && !IsWindowVisible(window)) ShowWindow(window, SW_SHOWNORMAL);

    MSG message;
    while (!ended && !pendingException) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT belongs to whoever runs the outer loop; hand it back.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1) break;
        if (PreTranslateMessage(message)) continue;
        if (PressDefaultOnReturnInMultilineEdit(message)) continue;
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // The owner is enabled again before this window goes, so that Windows hands the
    // activation back to it rather than to some other program's window.
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    DestroyOwnWindow();
    if (owner != nullptr && IsWindow(owner)) SetActiveWindow(owner);
    RethrowPending();
    return result;
}

bool DialogBase::Create(bool show) {
    modal = false;
    if (window != nullptr) return true;
    if (CreateWindowFromResource() == nullptr || window == nullptr) return false;
    if (show) ShowWindow(window, SW_SHOW);
    return true;
}

void DialogBase::Destroy() { DestroyOwnWindow(); }

void DialogBase::FitTexts() {
    if (window == nullptr) return;
    // Only what the texts lack changes: a window whose texts all fit keeps its size.
    controls::FitTexts(window, controls::WorkAreaOf(owner != nullptr ? owner : window));
}

void DialogBase::Translate() {
    if (texts == nullptr) return;
    Win32WindowTree windows;
    i18n::TranslateDialog(*texts, windows, reinterpret_cast<WindowRef>(window), resourceId);
}

bool DialogBase::PressDefaultOnReturnInMultilineEdit(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) return false;
    if (GetKeyState(VK_CONTROL) < 0 || !IsChild(window, message.hwnd)) return false;
    char className[16] = {};
    GetClassNameA(message.hwnd, className, sizeof(className));
    const LONG style = GetWindowLongA(message.hwnd, GWL_STYLE);
    if (lstrcmpiA(className, "edit") != 0 || (style & ES_MULTILINE) == 0 ||
        (style & ES_WANTRETURN) != 0) {
        return false;
    }
    const LRESULT defaultId = SendMessageA(window, DM_GETDEFID, 0, 0);
    const WORD id = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK;
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    return true;
}

void DialogBase::EndDialog(INT_PTR value) {
    result = value;
    if (!modal) {
        DestroyOwnWindow();
        return;
    }
    ended = true;
    // Wake the loop in case this came from outside a message handler.
    if (window != nullptr) PostMessageA(window, WM_NULL, 0, 0);
}

bool DialogBase::OnCommand(WORD id, WORD /*code*/, HWND /*control*/) {
    if (id == IDOK || id == IDCANCEL) {
        EndDialog(id);
        return true;
    }
    return false;
}

bool DialogBase::OnTimer(UINT_PTR /*id*/) { return false; }

bool DialogBase::PreTranslateMessage(MSG& /*message*/) { return false; }

INT_PTR DialogBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_COMMAND:
            return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))
                       ? TRUE
                       : FALSE;
        case WM_TIMER:
            return OnTimer(wParam) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK DialogBase::StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogBase* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<DialogBase*>(lParam);
        self->window = window;
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<DialogBase*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    if (self == nullptr) return FALSE;
    try {
        if (message != WM_INITDIALOG) return self->WindowProc(message, wParam, lParam);
        self->Translate();
        const INT_PTR result = self->WindowProc(message, wParam, lParam);
        // Every text is in place now, and the window is not yet on screen.
        self->FitTexts();
        return result;
    } catch (...) {
        if (!pendingException) pendingException = std::current_exception();
        // Nothing more of this dialog's handlers runs; its owner's loop ends it.
        SetWindowLongPtrA(window, DWLP_USER, 0);
        return FALSE;
    }
}

}  // namespace kestrove::platform

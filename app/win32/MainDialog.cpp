#include "app/win32/MainDialog.h"

#include "app/MainDialogRules.h"
#include "app/ToolApp.h"
#include "app/win32/AboutDialog.h"
#include "app/win32/MessageDialog.h"

#include <commctrl.h>

#include <chrono>

#include "res/resource.h"
#include "runtime/CheckStatus.h"
#include "runtime/RepairRuntime.h"
#include "token/ChangePin.h"
#include "token/InitializeToken.h"
#include "token/TokenInformation.h"
#include "token/win32/PinDialog.h"
#include "token/win32/TokenInformationDialog.h"

namespace kestrove::app {

namespace {
// Beyond anything the log pane holds, so a selection there lands at the end of its text.
constexpr WPARAM kEndOfAnyText = 0x7FFFFFFE;
constexpr UINT kStatusCheckDelayMs = 500;
// Posted to the main dialog by the worker thread when the module call has come back.
constexpr UINT kModuleCallReturned = WM_APP + 0x4B;

struct ModuleCall {
    const std::function<CK_RV()>* call;
    CK_RV result;
    HWND notify;
};

DWORD WINAPI RunModuleCall(LPVOID parameter) {
    auto* pending = static_cast<ModuleCall*>(parameter);
    pending->result = (*pending->call)();
    // Should the post be lost (a full queue), the thread's end still wakes the waiting loop.
    PostMessageW(pending->notify, kModuleCallReturned, 0, 0);
    return 0;
}
}  // namespace

MainDialog::MainDialog(platform::Machine machine, const i18n::StringCatalog& texts,
                       const token::CertificateDecoder& decoder, std::uint32_t activationMessage,
                       HWND parent)
    : DialogBase(IDD_MAIN, parent, &texts),
      module(machine.libraries, machine.files),
      machine(machine),
      texts(texts),
      decoder(decoder),
      activationMessage(activationMessage) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    icon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                         LR_DEFAULTCOLOR));
    smallIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    captionText = texts.GetString(text::Caption);
}

MainDialog::~MainDialog() {
    if (icon != nullptr) DestroyIcon(icon);
    if (smallIcon != nullptr) DestroyIcon(smallIcon);
}

BOOL MainDialog::OnInitDialog() {
    logPane = Item(IDC_LOG);
    progressBar = Item(IDC_PROGRESS);
    // An edit control takes about 30,000 characters unless told otherwise and silently drops
    // the rest, so long translations could push the repair's last lines out of the log. Zero
    // raises the limit to the most a multi-line edit control can hold.
    SendMessageA(logPane, EM_SETLIMITTEXT, 0, 0);

    AddMenuItems();
    SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    // Should the timer be refused, the log stays empty and Repair disabled: nothing is claimed.
    SetTimer(Handle(), IDT_STATUS_CHECK, kStatusCheckDelayMs, nullptr);
    return TRUE;  // the dialog manager focuses the first tab stop: Exit
}

void MainDialog::AddMenuItems() {
    HMENU menu = GetSystemMenu(Handle(), FALSE);
    if (menu == nullptr) return;
    const std::string about = texts.GetString(text::About);
    // A language file may leave About out; the token items then get a separator of their own.
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    if (!about.empty()) AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, about.c_str());
    AppendMenuA(menu, MF_STRING, IDM_TOKEN_INFO,
                texts.GetString(text::TokenInformationItem).c_str());
    AppendMenuA(menu, MF_STRING, IDM_CHANGE_PIN, texts.GetString(text::ChangePinItem).c_str());
}

void MainDialog::AppendLog(std::string text) {
    SendMessageA(logPane, EM_SETSEL, kEndOfAnyText, -1);
    SendMessageA(logPane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void MainDialog::ClearLog() { SetWindowTextA(logPane, ""); }

void MainDialog::SetProgress(int position) {
    SendMessageA(progressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void MainDialog::ShowMessage(const std::string& text, token::MessageIcon icon) {
    const UINT style = icon == token::MessageIcon::Information ? MB_ICONINFORMATION : MB_ICONERROR;
    MessageBoxA(Handle(), text.c_str(), captionText.c_str(), MB_OK | style);
}

bool MainDialog::Confirm() {
    MessageDialog confirmation(Handle(), texts);
    return confirmation.DoModal() == IDOK;
}

bool MainDialog::AskNewPin(const std::string& caption, common::Secret& pin) {
    token::PinDialog dialog(Handle(), texts);
    dialog.captionText = caption;
    if (dialog.DoModal() != IDOK) return false;
    // Copied straight from one secret into the other; the dialog's own copies go with it.
    pin.Assign(dialog.NewPin().Text());
    return true;
}

bool MainDialog::AskPinChange(const std::string& caption, common::Secret& current,
                              common::Secret& newPin) {
    token::ChangePinDialog dialog(Handle(), texts);
    dialog.captionText = caption;
    if (dialog.DoModal() != IDOK) return false;
    // Copied straight from one secret into the other; the dialog's own copies go with it.
    current.Assign(dialog.CurrentPin().Text());
    newPin.Assign(dialog.NewPin().Text());
    return true;
}

void MainDialog::ShowTokenInformation(const std::vector<token::TokenDescription>& tokens,
                                      token::UtcTime readAt) {
    token::TokenInformationDialog dialog(Handle(), texts, tokens, readAt);
    dialog.DoModal();  // it has only OK: nothing to act on afterwards
}

CK_RV MainDialog::RunWhileWaiting(const std::string& text, const std::function<CK_RV()>& call) {
    ShowWait(text);
    // Nothing else may start while the module works: this window takes no input meanwhile
    // (and its handlers refuse what is sent or posted to it anyway).
    const bool wasEnabled = IsWindowEnabled(Handle()) != FALSE;
    EnableWindow(Handle(), FALSE);
    moduleBusy = true;
    callReturned = false;
    ModuleCall pending{&call, CKR_GENERAL_ERROR, Handle()};
    HANDLE worker = CreateThread(nullptr, 0, RunModuleCall, &pending, 0, nullptr);
    if (worker == nullptr) {
        // Without a thread of its own the call runs here, as it always could; the windows
        // then wait with it.
        pending.result = call();
    } else {
        PumpUntilReturned(worker);
        // The thread has posted and is ending; the call's frame is still ours until it has.
        WaitForSingleObject(worker, INFINITE);
        CloseHandle(worker);
    }
    moduleBusy = false;
    if (wasEnabled) EnableWindow(Handle(), TRUE);
    EndWait();
    return pending.result;
}

void MainDialog::PumpUntilReturned(HANDLE worker) {
    bool quit = false;
    WPARAM quitCode = 0;
    while (!callReturned) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Whoever runs the outermost loop gets it once the call is over.
                quit = true;
                quitCode = message.wParam;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;  // the worker has ended
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void MainDialog::ShowWait(const std::string& text) {
    wait = std::make_unique<token::WaitDialog>(Handle());
    wait->text = text;
    // Without the window the user only misses the notice; the initialisation goes on.
    if (!wait->Show()) wait.reset();
}

void MainDialog::EndWait() {
    if (wait != nullptr) {
        wait->End();
        wait.reset();
    } else {
        UpdateWindow(Handle());
    }
}

runtime::RuntimeMachine MainDialog::Runtime() const {
    return runtime::RuntimeMachine{machine.registry, machine.files, machine.processes};
}

void MainDialog::FocusControl(int id) {
    SendMessageA(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
}

bool MainDialog::OnTimer(UINT_PTR id) {
    if (id != IDT_STATUS_CHECK) return false;
    // One check per run of the tool.
    KillTimer(Handle(), IDT_STATUS_CHECK);
    health = runtime::CheckStatus(Runtime(), texts, *this);
    toRepair = health.Flags();
    const RepairOffer offer = DecideRepairOffer(toRepair);
    EnableWindow(Item(IDC_REPAIR), offer.repairEnabled ? TRUE : FALSE);
    FocusControl(offer.focusControl);
    return false;
}

bool MainDialog::OnCommand(WORD id, WORD code, HWND control) {
    // While the module works, nothing starts and nothing ends: not Exit, not a second
    // Initialize, not Repair, not Esc or Enter.
    if (moduleBusy) return true;
    if (code == BN_CLICKED && id == IDC_EXIT) {
        // Only Exit finalises and unloads the token module; the close box leaves it be.
        module.Release();
        EndDialog(IDCANCEL);
        return true;
    }
    if (code == BN_CLICKED && id == IDC_INITIALIZE) {
        token::InitializeToken(module, *this, texts, captionText);
        return true;
    }
    if (code == BN_CLICKED && id == IDC_REPAIR) {
        // Every outcome is in the log already; the main window has nothing more to show.
        runtime::RepairRuntime(health, toRepair, Runtime(), texts, *this);
        toRepair = runtime::AfterRepair(toRepair);
        return true;
    }
    return DialogBase::OnCommand(id, code, control);
}

bool MainDialog::PreTranslateMessage(MSG& message) {
    // Esc never closes the main window.
    return message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE;
}

bool MainDialog::OnMenuCommand(WPARAM command) {
    switch (command) {
        case IDM_ABOUTBOX: {
            AboutDialog about(Handle(), texts);
            about.DoModal();  // it has only OK: nothing to act on afterwards
            return true;
        }
        case IDM_TOKEN_INFO:
            // The module is called from one request at a time.
            if (moduleBusy) return true;
            token::ShowTokenInformation(
                module, *this, texts, decoder,
                std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
            return true;
        case IDM_CHANGE_PIN:
            if (moduleBusy) return true;
            token::ChangePin(module, *this, texts, captionText);
            return true;
        default:
            return false;
    }
}

void MainDialog::Activate() {
    RECT rect{};
    if (!GetWindowRect(Handle(), &rect)) return;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const Point at = ActivationPosition(GetSystemMetrics(SM_CXSCREEN),
                                        GetSystemMetrics(SM_CYSCREEN), width, height);
    MoveWindow(Handle(), at.x, at.y, width, height, TRUE);
    SetWindowPos(Handle(), HWND_TOPMOST, at.x, at.y, width, height, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(Handle());
    ShowWindow(Handle(), SW_SHOWDEFAULT);
}

bool MainDialog::OnPaint() {
    if (!IsIconic(Handle())) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    SendMessageA(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client{};
    GetClientRect(Handle(), &client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(dc, x, y, icon);
    EndPaint(Handle(), &paint);
    return true;
}

INT_PTR MainDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (activationMessage != 0 && message == activationMessage &&
        wParam == platform::kActivationRequest) {
        Activate();
    }

    switch (message) {
        case kModuleCallReturned:
            callReturned = true;
            return TRUE;
        case WM_CLOSE:
            // The close box, Alt+F4 or a close sent from outside: not while the module works.
            if (moduleBusy) return TRUE;
            return DialogBase::WindowProc(message, wParam, lParam);
        case WM_SYSCOMMAND:
            if (moduleBusy && (wParam & 0xFFF0) == SC_CLOSE) return TRUE;
            return OnMenuCommand(wParam & 0xFFF0) ? TRUE : FALSE;
        case WM_PAINT:
            return OnPaint() ? TRUE : FALSE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(icon);
        default:
            return DialogBase::WindowProc(message, wParam, lParam);
    }
}

}  // namespace kestrove::app

#pragma once
// The tool's one main window: header picture, progress bar, log pane and the Initialize,
// Repair and Exit buttons. It owns the state the operations share and runs them from its
// handlers, on the one user-interface thread: the log and progress view of the check and the
// repair, and the prompts of the token initialisation, on real windows.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "i18n/StringCatalog.h"
#include "platform/Machine.h"
#include "platform/win32/DialogBase.h"
#include "runtime/LogView.h"
#include "runtime/RuntimeMachine.h"
#include "runtime/RuntimeState.h"
#include "token/CertificateDecoder.h"
#include "token/TokenModule.h"
#include "token/TokenPrompts.h"
#include "token/win32/WaitDialog.h"

namespace kestrove::app {

class MainDialog : public platform::DialogBase,
                   public runtime::LogView,
                   public token::TokenPrompts {
  public:
    // The operations reach the machine only through `machine`, every text comes from `texts`,
    // and the token's certificates are read with `decoder`; all three outlive the dialog.
    MainDialog(platform::Machine machine, const i18n::StringCatalog& texts,
               const token::CertificateDecoder& decoder, std::uint32_t activationMessage,
               HWND parent = nullptr);
    ~MainDialog() override;

    // Appends `text` at the very end of the log pane, whatever the user selected there.
    void AppendLog(std::string text) override;
    void ClearLog() override;
    void SetProgress(int position) override;

    // The token requests' prompts. Message boxes, the confirmation, the PIN dialogs, the token
    // information and the wait window are owned by this dialog.
    void ShowMessage(const std::string& text, token::MessageIcon icon) override;
    bool Confirm() override;
    bool AskNewPin(const std::string& caption, common::Secret& pin) override;
    bool AskPinChange(const std::string& caption, common::Secret& current,
                      common::Secret& newPin) override;
    void ShowTokenInformation(const std::vector<token::TokenDescription>& tokens,
                              token::UtcTime readAt) override;
    CK_RV RunWhileWaiting(const std::string& text, const std::function<CK_RV()>& call) override;

    // The wait window with `text`, drawn (with this dialog under it) before this returns, and
    // shown until EndWait.
    void ShowWait(const std::string& text);
    // Hides and destroys the wait window and redraws this dialog.
    void EndWait();

    std::string captionText;
    // What the last status check measured, for the repair, and what a repair is still asked
    // to do: the check's flags, narrowed after each repair (runtime::AfterRepair).
    runtime::RuntimeState health;
    runtime::HealthFlags toRepair;
    // The PKCS#11 binding: made by the first token request, released only by Exit.
    token::TokenModule module;

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;
    bool PreTranslateMessage(MSG& message) override;
    INT_PTR WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    // About, Token information and Change PIN in the window's system menu.
    void AddMenuItems();
    // Runs the system menu's command `command`; false for a command that is not ours.
    bool OnMenuCommand(WPARAM command);
    void Activate();
    bool OnPaint();
    void FocusControl(int id);
    runtime::RuntimeMachine Runtime() const;

    platform::Machine machine;
    const i18n::StringCatalog& texts;
    const token::CertificateDecoder& decoder;
    std::uint32_t activationMessage;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HWND logPane = nullptr;
    HWND progressBar = nullptr;
    // Dispatches what reaches this thread until the module call on `worker` has come back.
    void PumpUntilReturned(HANDLE worker);

    // Exists only around the one call into the token module.
    std::unique_ptr<token::WaitDialog> wait;
    bool moduleBusy = false;
    bool callReturned = false;
};

}  // namespace kestrove::app

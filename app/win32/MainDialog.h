#pragma once
// The tool's one main window: header picture, progress bar, log pane and the Initialize,
// Repair and Exit buttons. It owns the state the operations share and runs them from its
// handlers, on the one user-interface thread.

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/Machine.h"
#include "platform/win32/DialogBase.h"
#include "runtime/LogView.h"
#include "runtime/RuntimeMachine.h"
#include "runtime/RuntimeState.h"

namespace kestrove::app {

class MainDialog : public platform::DialogBase, public runtime::LogView {
  public:
    // The operations reach the machine only through `machine`, which outlives the dialog.
    MainDialog(platform::Machine machine, std::uint32_t activationMessage, HWND parent = nullptr);
    ~MainDialog() override;

    // Appends `text` at the very end of the log pane, whatever the user selected there.
    void AppendLog(std::string text) override;
    void ClearLog() override;
    void SetProgress(int position) override;

    std::string captionText;
    // The health flags, folders and file table of the last status check, for the repair.
    runtime::RuntimeState health;

  protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;
    bool PreTranslateMessage(MSG& message) override;
    INT_PTR WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void AddAboutItem();
    void Activate();
    bool OnPaint();
    void FocusControl(int id);
    runtime::RuntimeMachine Runtime() const;

    platform::Machine machine;
    std::uint32_t activationMessage;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HWND logPane = nullptr;
    HWND progressBar = nullptr;
};

}  // namespace kestrove::app

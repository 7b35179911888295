// Entry point of Kestrove.exe: wires the Win32 session and windows to the start-up logic.

#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include "app/MainDialog.h"
#include "app/ToolApp.h"
#include "i18n/ExecutablePath.h"
#include "platform/Registry.h"
#include "platform/Session.h"

namespace {

using kestrove::app::MainDialog;

// Message boxes of start-up are captioned with the program's own name, as the executable
// is called, since there is no catalogue text for it.
std::string ProgramName() {
    if (auto path = kestrove::platform::ProcessSession().ExecutablePath()) {
        if (auto parts = kestrove::i18n::SplitExecutablePath(*path)) return parts->baseName;
    }
    return "Kestrove";
}

class Win32StartupShell final : public kestrove::app::StartupShell {
  public:
    void ShowError(const std::string& text) override {
        MessageBoxA(nullptr, text.c_str(), ProgramName().c_str(), MB_OK | MB_ICONERROR);
    }

    void RunMainDialog(std::uint32_t activationMessage) override {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        MainDialog dialog(activationMessage);
        dialog.DoModal();
    }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Win32StartupShell shell;
    kestrove::app::ToolApp app(kestrove::platform::ProcessSession(),
                               kestrove::platform::ProcessRegistry(), shell);
    app.InitInstance();
    return 0;
}

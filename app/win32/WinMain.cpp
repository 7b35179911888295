// Entry point of Kestrove.exe: builds the one Win32 machine and wires it to the start-up
// logic and the main dialog.

#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <cstdlib>

#include "app/ToolApp.h"
#include "app/win32/MainDialog.h"
#include "common/Path.h"
#include "i18n/StringCatalog.h"
#include "platform/win32/Win32Machine.h"

namespace {

using kestrove::platform::Machine;

// Message boxes of start-up are captioned with the program's own name, as the executable
// is called, since there is no catalogue text for it.
std::string ProgramName(kestrove::platform::Session& session) {
    if (auto path = session.ExecutablePath()) {
        if (auto parts = kestrove::common::SplitExecutablePath(*path)) return parts->baseName;
    }
    return "Kestrove";
}

class Win32StartupShell final : public kestrove::app::StartupShell {
  public:
    explicit Win32StartupShell(Machine machine) : machine(machine) {}

    void ShowError(const std::string& text) override {
        MessageBoxA(nullptr, text.c_str(), ProgramName(machine.session).c_str(),
                    MB_OK | MB_ICONERROR);
    }

    void RunMainDialog(std::uint32_t activationMessage) override {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        kestrove::app::MainDialog dialog(machine, activationMessage);
        dialog.DoModal();
    }

  private:
    Machine machine;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        kestrove::platform::Win32Machine win32;
        const Machine machine = win32.View();
        kestrove::i18n::StringCatalog::ResetInstance(machine.session);
        Win32StartupShell shell(machine);
        kestrove::app::ToolApp app(machine.session, machine.registry, shell);
        app.InitInstance();
        return 0;
    } catch (...) {
        // Nothing sensible is left to show: a handler failed beyond what it reports itself
        // (memory, most likely). The dialogs are closed by now; end without a crash report.
        return 1;
    }
}

namespace __gnu_cxx {

// The C++ runtime's default answer to an uncaught exception prints its type, demangled, on
// stderr before it aborts. A GUI program has no stderr, and the demangler and the printf it
// brings make up a sixth of this program, so the program ends the same way without them.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

// Entry point of Kestrove.exe: builds the one Win32 machine and the catalogue of texts, and
// wires them to the start-up logic and the main dialog.

#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "app/FailureMessage.h"
#include "app/ToolApp.h"
#include "app/win32/MainDialog.h"
#include "common/Path.h"
#include "i18n/StringCatalog.h"
#include "platform/win32/Win32Machine.h"
#include "token/win32/CryptoApiCertificateDecoder.h"

namespace {

using kestrove::i18n::StringCatalog;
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
    Win32StartupShell(Machine machine, const StringCatalog& texts,
                      const kestrove::token::CertificateDecoder& decoder)
        : machine(machine), texts(texts), decoder(decoder) {}

    void ShowError(const std::string& text) override {
        MessageBoxA(nullptr, text.c_str(), ProgramName(machine.session).c_str(),
                    MB_OK | MB_ICONERROR);
    }

    void RunMainDialog(std::uint32_t activationMessage) override {
        INITCOMMONCONTROLSEX controls{
            sizeof(controls), ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        kestrove::app::MainDialog dialog(machine, texts, decoder, activationMessage);
        // Exit and the close box both end the program; how it ended changes nothing after.
        dialog.DoModal();
    }

  private:
    Machine machine;
    const StringCatalog& texts;
    const kestrove::token::CertificateDecoder& decoder;
};

// Tells the user why the program ends; the dialogs are closed by now, so the box has no owner.
void ShowFailure(const StringCatalog* texts, std::exception_ptr failure) {
    const std::string message =
        kestrove::app::FailureMessage(texts, kestrove::app::DescribeFailure(failure));
    MessageBoxA(nullptr, message.c_str(), "Kestrove", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        kestrove::platform::Win32Machine win32;
        const Machine machine = win32.View();
        StringCatalog catalog(machine.session);
        try {
            const kestrove::token::CryptoApiCertificateDecoder decoder;
            Win32StartupShell shell(machine, catalog, decoder);
            kestrove::app::ToolApp app(machine.session, machine.registry, catalog, shell);
            // Each ending is one start-up chose and has shown for itself (an error box, a
            // prompt, the dialog); the exit status reports only what it did not foresee.
            app.Run();
            return 0;
        } catch (...) {
            ShowFailure(&catalog, std::current_exception());
            return 1;
        }
    } catch (...) {
        // The machine or the catalogue could not be made, or showing the failure failed: say
        // it in English.
        ShowFailure(nullptr, std::current_exception());
        return 1;
    }
}

namespace __gnu_cxx {

// The C++ runtime's default answer to an uncaught exception prints its type, demangled, on
// stderr before it aborts. A GUI program has no stderr, and the demangler and the printf it
// brings make up a sixth of this program, so the program ends the same way without them.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

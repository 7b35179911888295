// Entry point of kestrove-check.exe: builds the one Win32 machine, as Kestrove.exe does, and
// runs the check command on it.

#include <chrono>
#include <string>
#include <vector>

#include "console/CheckCommand.h"
#include "console/win32/Win32Console.h"
#include "i18n/StringCatalog.h"
#include "platform/win32/Win32Machine.h"
#include "token/win32/CryptoApiCertificateDecoder.h"

int main(int argc, char** argv) {
    kestrove::console::Win32Console console;
    try {
        kestrove::platform::Win32Machine win32;
        const kestrove::platform::Machine machine = win32.View();
        kestrove::i18n::StringCatalog catalog(machine.session);
        const kestrove::token::CryptoApiCertificateDecoder decoder;
        const kestrove::console::TokenAccess token{
            machine.libraries, decoder,
            std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())};
        const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        return kestrove::console::RunCheckCommand(
            arguments, machine.session, {machine.registry, machine.files, machine.processes}, token,
            catalog, console);
    } catch (...) {
        // Out of memory, most likely: the check did not come to a verdict.
        console.Error("kestrove-check: the check could not be completed");
        return kestrove::console::kExitCheckFailed;
    }
}

// Starts an installed Kestrove.exe, waits for its main dialog's check to give its verdict,
// prints the log pane's text as it is (ANSI bytes, CR LF) and closes the tool with Exit, as a
// person would. Exit status 0 when all of that happened, 1 otherwise.
//   installed_probe.exe "C:\Program Files\Kestrove\Kestrove.exe"

#include <windows.h>

#include <cstdio>
#include <string>

#include "res/resource.h"
#include "tools/driving/Dialogs.h"
#include "tools/driving/Processes.h"
#include "tools/driving/Waiting.h"

using kestrove::driving::Program;
using kestrove::driving::Text;
using kestrove::driving::WaitFor;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: installed_probe PROGRAM.exe\n");
        return 2;
    }
    Program tool(argv[1]);
    HWND dialog = tool.Started() ? tool.WaitForDialog(20000) : nullptr;
    if (dialog == nullptr) {
        std::fprintf(stderr, "installed_probe: no main dialog from %s\n", argv[1]);
        return 1;
    }
    HWND log = GetDlgItem(dialog, IDC_LOG);
    // The verdict is the last line the check writes; it ends the text with CR LF.
    const bool checked = WaitFor(10000, [&] {
        const std::string text = Text(log);
        return text.find("Check status") != std::string::npos && text.ends_with("\r\n");
    });
    // Byte for byte: the C runtime's text mode would turn each CR LF into CR CR LF.
    const std::string text = Text(log);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
    if (!checked) {
        std::fprintf(stderr, "installed_probe: the check gave no verdict\n");
        return 1;
    }
    PostMessageA(GetDlgItem(dialog, IDC_EXIT), BM_CLICK, 0, 0);
    if (!tool.WaitForExit(10000)) {
        std::fprintf(stderr, "installed_probe: Exit did not end the tool\n");
        return 1;
    }
    return 0;
}

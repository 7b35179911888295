// Development tool for the headless demo: does what a person would do to Kestrove's windows,
// one step per run, and names the X11 window of a dialog so that the demo can take its
// picture with `xwd -id`.
//
//   demo_driver.exe click <control>                  press the control of the visible dialog
//                                                    that has it enabled
//   demo_driver.exe window <control>|box [<without>] print the X11 window of the visible
//                                                    dialog with that control (and without the
//                                                    second), or of the message box
//   demo_driver.exe press <control>|box <button>     press a button of that dialog
//   demo_driver.exe type <control> <edit> <text>     type text into an edit of that dialog
//   demo_driver.exe about                            pick About in the main window's menu
//   demo_driver.exe menu <command>                   pick that item of the main window's menu
//
// Each waits up to 10 s for its dialog; exit code 1 when it did not appear.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "res/resource.h"
#include "tools/driving/Dialogs.h"
#include "tools/driving/Processes.h"
#include "tools/driving/Waiting.h"

namespace {

using kestrove::driving::WaitFor;

// "box" names the message box; a number, the dialog holding that control.
HWND FindDialog(const char* which, int without = 0) {
    HWND found = nullptr;
    WaitFor(10000, [&] {
        const DWORD pid = kestrove::driving::ProcessIdOf("Kestrove.exe");
        if (pid == 0) return false;
        if (std::strcmp(which, "box") == 0) {
            found = kestrove::driving::WaitForMessageBox(pid, 0).window;
        } else {
            found = kestrove::driving::WaitForDialogWith(pid, std::atoi(which), 0, without);
        }
        return found != nullptr;
    });
    if (found == nullptr) std::fprintf(stderr, "demo_driver: no dialog with %s\n", which);
    return found;
}

BOOL CALLBACK FindEnabled(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<std::pair<int, HWND>*>(context);
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (!IsWindowVisible(window) || lstrcmpA(className, "#32770") != 0) return TRUE;
    HWND control = GetDlgItem(window, search->first);
    if (control == nullptr || !IsWindowEnabled(control)) return TRUE;
    search->second = control;
    return FALSE;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: demo_driver.exe click <control> | window <control>|box [<without>] | "
                 "press <control>|box <button> | type <control> <edit> <text> | about | "
                 "menu <command>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "click" && argc == 3) {
        std::pair<int, HWND> search{std::atoi(argv[2]), nullptr};
        EnumWindows(FindEnabled, reinterpret_cast<LPARAM>(&search));
        if (search.second == nullptr) {
            std::fprintf(stderr, "demo_driver: no visible dialog with an enabled %s\n", argv[2]);
            return 1;
        }
        // Posted, not sent: the click handler may run for a while.
        PostMessageA(search.second, BM_CLICK, 0, 0);
        return 0;
    }
    if (command == "window" && (argc == 3 || argc == 4)) {
        HWND dialog = FindDialog(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
        if (dialog == nullptr) return 1;
        // Wine's X11 driver keeps the X window of each top-level window in this property.
        const auto x11 =
            reinterpret_cast<std::uintptr_t>(GetPropA(dialog, "__wine_x11_whole_window"));
        if (x11 == 0) return 1;
        std::printf("0x%lx\n", static_cast<unsigned long>(x11));
        return 0;
    }
    if (command == "press" && argc == 4) {
        HWND dialog = FindDialog(argv[2]);
        if (dialog == nullptr) return 1;
        kestrove::driving::Press(dialog, std::atoi(argv[3]));
        return 0;
    }
    if (command == "type" && argc == 5) {
        HWND dialog = FindDialog(argv[2]);
        HWND edit = dialog != nullptr ? GetDlgItem(dialog, std::atoi(argv[3])) : nullptr;
        if (edit == nullptr) return 1;
        for (const char* c = argv[4]; *c != '\0'; ++c) {
            PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 1);
        }
        return 0;
    }
    if ((command == "about" && argc == 2) || (command == "menu" && argc == 3)) {
        HWND main = FindDialog(std::to_string(IDC_INITIALIZE).c_str());
        if (main == nullptr) return 1;
        const WPARAM item = command == "about" ? IDM_ABOUTBOX : std::atoi(argv[2]);
        // Posted: the item's handler runs a modal dialog.
        PostMessageA(main, WM_SYSCOMMAND, item, 0);
        return 0;
    }
    return Usage();
}

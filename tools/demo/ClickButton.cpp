// Development tool for the headless demo: presses a button of a visible dialog, as a person
// would click it. Usage: click_button.exe <dialog caption> <control id>

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <dialog caption> <control id>\n", argv[0]);
        return 2;
    }
    HWND dialog = FindWindowA("#32770", argv[1]);
    HWND button = dialog != nullptr ? GetDlgItem(dialog, std::atoi(argv[2])) : nullptr;
    if (button == nullptr || !IsWindowEnabled(button)) {
        std::fprintf(stderr, "no enabled control %s in a dialog \"%s\"\n", argv[2], argv[1]);
        return 1;
    }
    // Posted, not sent: the click handler may run for a while.
    PostMessageA(button, BM_CLICK, 0, 0);
    return 0;
}

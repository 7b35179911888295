// Development tool for the headless demo: presses a button of the visible dialog that has it,
// as a person would click it. Usage: click_button.exe <control id>

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Search {
    int id;
    HWND button;
};

BOOL CALLBACK FindButton(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (!IsWindowVisible(window) || lstrcmpA(className, "#32770") != 0) return TRUE;
    HWND button = GetDlgItem(window, search->id);
    if (button == nullptr || !IsWindowEnabled(button)) return TRUE;
    search->button = button;
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <control id>\n", argv[0]);
        return 2;
    }
    Search search{std::atoi(argv[1]), nullptr};
    EnumWindows(FindButton, reinterpret_cast<LPARAM>(&search));
    if (search.button == nullptr) {
        std::fprintf(stderr, "no visible dialog with an enabled control %s\n", argv[1]);
        return 1;
    }
    // Posted, not sent: the click handler may run for a while.
    PostMessageA(search.button, BM_CLICK, 0, 0);
    return 0;
}

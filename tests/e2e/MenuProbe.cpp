// A test-only DLL. The GUI driver hooks the program's message queue with it, so that Windows
// loads it into the program's process; there it answers a probe message with the items of
// the window's system menu, which another process cannot read directly.

#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) LRESULT CALLBACK
    MenuProbeHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT probe = RegisterWindowMessageA("kestrove_e2e_menu_probe");
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        if (message->message == probe) {
            // One line per item: "<id>\t<text>", with "-" for a separator.
            std::string items;
            HMENU menu = GetSystemMenu(message->hwnd, FALSE);
            const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
            for (int i = 0; i < count; ++i) {
                if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) {
                    items += "-\n";
                    continue;
                }
                char text[256] = {};
                GetMenuStringA(menu, i, text, sizeof(text), MF_BYPOSITION);
                items += std::to_string(GetMenuItemID(menu, i)) + "\t" + text + "\n";
            }
            COPYDATASTRUCT data{1, static_cast<DWORD>(items.size() + 1), items.data()};
            SendMessageA(reinterpret_cast<HWND>(message->wParam), WM_COPYDATA,
                         reinterpret_cast<WPARAM>(message->hwnd), reinterpret_cast<LPARAM>(&data));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

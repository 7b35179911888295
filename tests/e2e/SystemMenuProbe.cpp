/*
 * Reads the system menu of a dialog in another process. It loads the probe DLL, hooks the dialog
 * thread's message retrieval so Windows loads the DLL into that process, and posts the registered
 * probe message carrying a message-only reply window's handle. Then it pumps messages until
 * ReplyProc has stored the WM_COPYDATA text or 5 seconds pass.
 */
#include "common/Path.h"
#include "tests/e2e/GuiDriver.h"

namespace kestrove::e2e {

namespace {

// Non-null only while SystemMenuItems waits, so a late reply is ignored.
std::string* pendingReply = nullptr;

LRESULT CALLBACK ReplyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA && pendingReply != nullptr) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data->cbData > 0) {
            // cbData counts the NUL the probe sends, so one byte fewer is kept.
            pendingReply->assign(static_cast<const char*>(data->lpData), data->cbData - 1);
        }
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The probe DLL is built beside the driver.
std::string ProbePath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    // A length equal to the buffer size means the path was cut short.
    if (length == 0 || length >= sizeof(path)) return {};
    return common::FolderWithBackslash(std::string(path, length)) + "menu_probe.dll";
}

}  // namespace

std::string SystemMenuItems(HWND dialog) {
    HMODULE probe = LoadLibraryA(ProbePath().c_str());
    if (probe == nullptr) return {};
    auto hook = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(probe, "MenuProbeHook@12")));
    if (hook == nullptr) {
        hook = reinterpret_cast<HOOKPROC>(
            reinterpret_cast<void (*)()>(GetProcAddress(probe, "MenuProbeHook")));
    }

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ReplyProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KestroveMenuProbeReply";
    RegisterClassA(&windowClass);
    // HWND_MESSAGE makes a message-only window that the probe's SendMessageA can reach by handle.
    HWND reply = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, windowClass.hInstance, nullptr);

    std::string items;
    HHOOK installed = hook != nullptr ? SetWindowsHookExA(WH_GETMESSAGE, hook, probe,
                                                          GetWindowThreadProcessId(dialog, nullptr))
                                      : nullptr;
    if (installed != nullptr && reply != nullptr) {
        pendingReply = &items;
        PostMessageA(dialog, RegisterWindowMessageA("kestrove_e2e_menu_probe"),
                     reinterpret_cast<WPARAM>(reply), 0);
        const DWORD start = GetTickCount();
        // An empty menu yields an empty reply, so the loop then runs the full 5 seconds.
        while (items.empty() && GetTickCount() - start < 5000) {
            // Waits at most 50 ms; PeekMessageA then also delivers messages sent from the other
            // process.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        }
        pendingReply = nullptr;
        UnhookWindowsHookEx(installed);
    }
    if (reply != nullptr) DestroyWindow(reply);
    FreeLibrary(probe);
    return items;
}

}  // namespace kestrove::e2e

/*
 * Finds and reads the dialogs of another process for the tools that drive the program. It collects
 * the windows of class "#32770" that a process id owns by enumerating top-level windows, either
 * all of them or only the visible ones. The waits hand WaitFor a lambda that stores its match in a
 * captured variable. Text reads go through SendMessageTimeout, so a hung target cannot block the
 * caller, while keys and clicks are posted and return before the target handles them.
 */
#include "tools/driving/Dialogs.h"

#include <algorithm>

#include "tools/driving/Waiting.h"

namespace kestrove::driving {

namespace {

struct DialogSearch {
    DWORD pid;
    bool visibleOnly;
    std::vector<HWND> found;
};

// Returns TRUE every time, so the enumeration covers every top-level window and every match is
// kept in EnumWindows' order.
BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<DialogSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[32] = {};
    GetClassNameA(window, className, sizeof(className));
    if (owner == search->pid && (!search->visibleOnly || IsWindowVisible(window)) &&
        lstrcmpA(className, "#32770") == 0) {
        search->found.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> FindDialogs(DWORD pid, bool visibleOnly) {
    DialogSearch search{pid, visibleOnly, {}};
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

std::vector<HWND> VisibleDialogs(DWORD pid) { return FindDialogs(pid, true); }

std::vector<HWND> Dialogs(DWORD pid) { return FindDialogs(pid, false); }

// A withoutId of 0 excludes nothing. Otherwise the first visible dialog that has withId and lacks
// withoutId is returned, or null if none appears within ms.
HWND WaitForDialogWith(DWORD pid, int withId, DWORD ms, int withoutId) {
    HWND found = nullptr;
    WaitFor(ms, [&] {
        for (HWND dialog : VisibleDialogs(pid)) {
            if (GetDlgItem(dialog, withId) != nullptr &&
                (withoutId == 0 || GetDlgItem(dialog, withoutId) == nullptr)) {
                found = dialog;
                return true;
            }
        }
        return false;
    });
    return found;
}

// WM_NULL does nothing, so its answer only shows that the window's thread is handling sent
// messages again. The result is false on timeout.
bool WaitUntilIdle(HWND window, DWORD ms) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, ms, &ignored) != 0;
}

std::string Text(HWND window) {
    // Text longer than 1023 characters is cut off, and on a timeout the zeroed buffer gives an
    // empty string.
    char buffer[1024] = {};
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    return buffer;
}

std::string WholeText(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
        return {};
    }
    // The extra character holds the terminator. Clamping to length drops it and covers text that
    // changed between the two messages: for a length of 5 the buffer is 6 and copied is 5, which
    // leaves 5 characters.
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(std::min<std::size_t>(copied, length));
    return text;
}

std::wstring WideText(HWND window) {
    wchar_t buffer[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    return buffer;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

void PostKey(HWND window, WPARAM key) {
    // The lParam carries a repeat count of 1 and the scan code in bits 16–23. The key-up also sets
    // bit 30 (previously down) and bit 31 (released).
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    PostMessageA(window, WM_KEYDOWN, key, 1 | (scan << 16));
    PostMessageA(window, WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

void Press(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool IsMessageBox(HWND window) {
    // A dialog counts as a message box only when its control 0xFFFF exists and is not an icon
    // static.
    HWND text = GetDlgItem(window, 0xFFFF);
    return text != nullptr && (GetWindowLongA(text, GWL_STYLE) & SS_TYPEMASK) != SS_ICON;
}

MessageBoxView WaitForMessageBox(DWORD pid, DWORD ms) {
    MessageBoxView view;
    WaitFor(ms, [&] {
        for (HWND dialog : VisibleDialogs(pid)) {
            if (IsMessageBox(dialog)) {
                view.window = dialog;
                return true;
            }
        }
        return false;
    });
    // The owner, caption and text are read once, after the wait, and stay empty when no box
    // appeared.
    if (view.window != nullptr) {
        view.owner = GetWindow(view.window, GW_OWNER);
        view.caption = Text(view.window);
        view.text = Text(GetDlgItem(view.window, 0xFFFF));
    }
    return view;
}

}  // namespace kestrove::driving

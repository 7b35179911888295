/*
 * Implements the platform window tree on the Win32 API, converting each WindowRef to an HWND and
 * back by a plain reinterpret_cast. Walking the tree takes GetWindow with GW_CHILD for the first
 * child, then GW_HWNDNEXT for each following sibling. SetText writes through SetWindowTextA,
 * except to an image static whose text already equals the new one.
 */
#include "platform/win32/Win32WindowTree.h"

#include <windows.h>

#include <vector>

namespace kestrove::platform {

namespace {

HWND AsHwnd(WindowRef window) { return reinterpret_cast<HWND>(window); }
WindowRef AsRef(HWND window) { return reinterpret_cast<WindowRef>(window); }

bool IsImageStatic(HWND window) {
    char name[16] = {};
    // The 16-byte buffer holds "static" with room to spare, and the comparison ignores case, so
    // "Static" matches as well.
    if (GetClassNameA(window, name, sizeof(name)) == 0 || lstrcmpiA(name, "static") != 0) {
        return false;
    }
    // SS_TYPEMASK keeps only the style's type bits, so other style flags never change the verdict.
    const LONG type = GetWindowLongA(window, GWL_STYLE) & SS_TYPEMASK;
    return type == SS_BITMAP || type == SS_ICON || type == SS_ENHMETAFILE;
}

// Whether the window's text reads back as `text`; one byte more than `text` is read, so a
// longer text never compares equal.
bool HasText(HWND window, const std::string& text) {
    // Two bytes more than the text: one for an extra character and one for the terminator. For
    // "ab" the buffer is 4, so a window text "abc" reads back with length 3 and compares unequal.
    std::vector<char> buffer(text.size() + 2, '\0');
    const int length = GetWindowTextA(window, buffer.data(), static_cast<int>(buffer.size()));
    return length >= 0 && static_cast<std::size_t>(length) == text.size() &&
           text.compare(0, text.size(), buffer.data(), static_cast<std::size_t>(length)) == 0;
}

}  // namespace

bool Win32WindowTree::IsWindow(WindowRef window) { return ::IsWindow(AsHwnd(window)) != FALSE; }

void Win32WindowTree::SetText(WindowRef window, const std::string& text) {
    HWND hwnd = AsHwnd(window);
    if (IsImageStatic(hwnd) && HasText(hwnd, text)) return;
    SetWindowTextA(hwnd, text.c_str());
}

WindowRef Win32WindowTree::FirstChild(WindowRef window) {
    return AsRef(GetWindow(AsHwnd(window), GW_CHILD));
}

WindowRef Win32WindowTree::NextSibling(WindowRef window) {
    return AsRef(GetWindow(AsHwnd(window), GW_HWNDNEXT));
}

std::int32_t Win32WindowTree::ControlId(WindowRef window) { return GetDlgCtrlID(AsHwnd(window)); }

std::string Win32WindowTree::ClassName(WindowRef window, std::size_t capacity) {
    // A zero capacity returns an empty name without calling the system.
    if (capacity == 0) return {};
    std::vector<char> buffer(capacity, '\0');
    const int length = GetClassNameA(AsHwnd(window), buffer.data(), static_cast<int>(capacity));
    if (length <= 0) return {};
    // The length is capped at capacity minus one, so the terminator's slot is never included:
    // capacity 8 yields at most 7 characters.
    return std::string(buffer.data(), std::min<std::size_t>(length, capacity - 1));
}

}  // namespace kestrove::platform

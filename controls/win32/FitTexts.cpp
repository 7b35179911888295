#include "controls/win32/FitTexts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "controls/LabelLayout.h"
#include "controls/TextFit.h"

namespace kestrove::controls {

namespace {

// Room a push button keeps between its edges and its text: the 3D frame and the focus
// rectangle inside it.
constexpr int kButtonTextMargin = 4;

std::wstring WindowTextW(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int read = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(read, 0)));
    return text;
}

std::string ClassOf(HWND window) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

// The control's rectangle in its parent's client coordinates.
common::Rect ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return common::Rect{r.left, r.top, r.right, r.bottom};
}

// What the control draws with: its own font, or the system font when it has none.
HFONT FontOf(HWND control) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// The text's extent in `format`, within `width` pixels (DrawText's calculation).
RECT Extent(HWND control, const std::wstring& text, UINT format, int width) {
    RECT extent{0, 0, width, 0};
    HDC dc = GetDC(control);
    if (dc == nullptr) return extent;
    HGDIOBJ previous = SelectObject(dc, FontOf(control));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent, format | DT_CALCRECT);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return extent;
}

// Shows the text of a wrapping static that cannot grow enough in a read-only edit in its
// place, which scrolls; the edit takes the static's id and place in the tab order.
void ShowScrolling(HWND window, HWND control, const common::Rect& at) {
    const std::wstring text = WindowTextW(control);
    const int id = GetDlgCtrlID(control);
    HWND edit = CreateWindowExW(0, L"EDIT", text.c_str(),
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE |
                                    ES_READONLY | ES_AUTOVSCROLL,
                                at.left, at.top, at.right - at.left, at.bottom - at.top, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), nullptr);
    if (edit == nullptr) return;  // the static stays, showing what it can
    SendMessageW(edit, WM_SETFONT, SendMessageW(window, WM_GETFONT, 0, 0), FALSE);
    SetWindowPos(edit, control, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(control);
}

// What a text needs in `control`, measured as the control draws it, with its own font: the
// height of its lines wrapped at the control's width for a wrapping static, else the width of
// its one line. `wordTooLong` is set when a single word is wider than the control.
struct TextNeed {
    bool wraps = false;
    int needed = 0;
    int available = 0;
    bool wordTooLong = false;
};

bool MeasureText(HWND control, TextNeed& need) {
    const std::string className = ClassOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if ((style & WS_VISIBLE) == 0) return false;
    RECT client{};
    GetClientRect(control, &client);
    const std::wstring text = WindowTextW(control);
    if (lstrcmpiA(className.c_str(), "Static") == 0) {
        const LONG type = style & SS_TYPEMASK;
        const bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
        const bool oneLine = type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE;
        if (!wraps && !oneLine) return false;  // a picture, a frame: no text to fit
        // As the static (and the label that may have taken it over) draws it.
        std::string narrow(text.begin(), text.end());  // the format only looks at ASCII
        UINT format = LabelTextFormat(static_cast<std::uint32_t>(style), narrow);
        if ((style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
        const RECT extent = Extent(control, text, format, client.right);
        need.wraps = (format & DT_WORDBREAK) != 0;
        need.wordTooLong = need.wraps && extent.right > client.right;
        need.needed = need.wraps ? extent.bottom : extent.right;
        need.available = need.wraps ? client.bottom : client.right;
        return true;
    }
    if (lstrcmpiA(className.c_str(), "Button") == 0) {
        const LONG type = style & BS_TYPEMASK;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return false;
        const RECT extent = Extent(control, text, DT_SINGLELINE, client.right);
        need.wraps = false;
        need.needed = extent.right;
        need.available = client.right - 2 * kButtonTextMargin;
        return true;
    }
    return false;
}

}  // namespace

RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return monitor.rcWork;
    }
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void FitTexts(HWND window, const RECT& workArea) {
    int grewDown = 0;   // pixels the window grows in height
    int grewRight = 0;  // and in width
    RECT frame{};
    if (window == nullptr || !GetWindowRect(window, &frame)) return;

    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    std::vector<common::Rect> rects;
    for (HWND child : children) rects.push_back(ChildRect(child));

    const int roomDown = (workArea.bottom - workArea.top) - (frame.bottom - frame.top);
    const int roomRight = (workArea.right - workArea.left) - (frame.right - frame.left);
    std::vector<std::size_t> scrolling;
    for (std::size_t i = 0; i < children.size(); ++i) {
        TextNeed need;
        if (!MeasureText(children[i], need)) continue;
        const GrowthAxis axis = need.wraps ? GrowthAxis::Down : GrowthAxis::Right;
        int& grew = need.wraps ? grewDown : grewRight;
        const int room = (need.wraps ? roomDown : roomRight) - grew;
        Growth growth = PlanGrowth(need.needed, need.available, room);
        // A word wider than the control is cut however tall it grows; only scrolling, which
        // breaks it, shows it whole.
        if (need.wordTooLong) growth.scroll = true;
        rects = GrowChild(rects, i, axis, growth.grow);
        grew += growth.grow;
        if (growth.scroll && need.wraps) scrolling.push_back(i);
    }
    if (grewDown == 0 && grewRight == 0 && scrolling.empty()) return;

    for (std::size_t i = 0; i < children.size(); ++i) {
        const common::Rect& r = rects[i];
        SetWindowPos(children[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (std::size_t i : scrolling) ShowScrolling(window, children[i], rects[i]);

    // The window grows about its centre and stays on the work area.
    const int width = frame.right - frame.left + grewRight;
    const int height = frame.bottom - frame.top + grewDown;
    const int left = std::clamp<int>(frame.left - grewRight / 2, workArea.left,
                                     std::max<int>(workArea.left, workArea.right - width));
    const int top = std::clamp<int>(frame.top - grewDown / 2, workArea.top,
                                    std::max<int>(workArea.top, workArea.bottom - height));
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kestrove::controls

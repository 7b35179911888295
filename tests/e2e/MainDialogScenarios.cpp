// What a person sees of the main dialog, end to end under Wine. Each scenario runs in a
// prefix of its own (the test wrapper makes a fresh one per run).

#include <gtest/gtest.h>

#include <ostream>

#include "res/resource.h"
#include "tests/e2e/GuiDriver.h"
#include "tests/e2e/ProgramTest.h"

namespace kestrove::e2e {
namespace {

using Gui = ProgramTest;

TEST_F(Gui, MainDialogShowsTemplateTextsAndFocusOnExit) {
    Program tool(path);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(MainTextsOf(dialog), kTemplateTexts);
    EXPECT_NE(SendMessageA(GetDlgItem(dialog, IDC_HEADER), STM_GETIMAGE, IMAGE_BITMAP, 0), 0)
        << "the header picture is shown";
    EXPECT_TRUE(WaitFor(5000, [&] { return FocusOf(dialog) == GetDlgItem(dialog, IDC_EXIT); }))
        << "focus starts on Exit";
    EXPECT_EQ(VisibleDialogs(tool.Id()).size(), 1u);

    // About, Token information and Change PIN close the system menu, after a separator.
    const std::string menu = SystemMenuItems(dialog);
    ASSERT_FALSE(menu.empty()) << "the menu probe got no answer";
    const std::string tail =
        "-\n16\tAbout Ostermere\n32\tToken information...\n48\tChange PIN...\n";
    EXPECT_EQ(menu.substr(menu.size() - std::min(menu.size(), tail.size())), tail) << menu;

    // Half a second in, the check has run on this bare prefix, which has no token runtime:
    // Repair is offered and has the focus.
    EXPECT_TRUE(WaitFor(5000, [&] { return FocusOf(dialog) == GetDlgItem(dialog, IDC_REPAIR); }));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_REPAIR)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_INITIALIZE)));
}

TEST_F(Gui, EscapeLeavesTheDialogOpen) {
    Program tool(path);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    // Esc on the focused button, and in the log pane, whose edit control would otherwise
    // close the dialog itself.
    PostKey(GetDlgItem(dialog, IDC_EXIT), VK_ESCAPE);
    PostKey(GetDlgItem(dialog, IDC_LOG), VK_ESCAPE);
    PostKey(dialog, VK_ESCAPE);
    EXPECT_FALSE(tool.WaitForExit(1500)) << "the tool ended, exit code " << tool.ExitStatus();
    EXPECT_TRUE(IsWindowVisible(dialog));
}

// The three ways a person leaves the tool: the Exit button, the close box, and Enter in the
// log pane (which presses the default button, as Windows' dialog manager does).
struct Leaving {
    const char* name;
    void (*act)(HWND dialog);
    friend void PrintTo(const Leaving& l, std::ostream* os) { *os << l.name; }
};

const Leaving kLeavings[] = {
    {"exit_button",
     [](HWND dialog) { PostMessageA(GetDlgItem(dialog, IDC_EXIT), BM_CLICK, 0, 0); }},
    {"close_box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"enter_in_log_pane", [](HWND dialog) { PostKey(GetDlgItem(dialog, IDC_LOG), VK_RETURN); }},
};

class GuiLeaving : public ProgramTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(GuiLeaving, EndsTheProcess) {
    Program tool(path);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    GetParam().act(dialog);
    EXPECT_TRUE(tool.WaitForExit(5000));
}

INSTANTIATE_TEST_SUITE_P(Gui, GuiLeaving, ::testing::ValuesIn(kLeavings),
                         [](const auto& info) { return std::string(info.param.name); });

// The About item of the system menu, as a person picks it: the About dialog over the main
// dialog, with its template texts (Chinese ones included, on this English system) and the
// main dialog waiting until it closes.
TEST_F(Gui, AboutItemOpensTheAboutDialog) {
    Program tool(path);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    PostMessageA(dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = WaitForDialogWith(tool.Id(), IDC_ABOUT_NAME, 10000);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(WideText(about), L"\u5173\u4e8e Kestrove");
    EXPECT_EQ(WideText(GetDlgItem(about, IDOK)), L"\u786e\u5b9a");
    EXPECT_EQ(Text(GetDlgItem(about, IDC_ABOUT_NAME)), "Kestrove");
    EXPECT_EQ(Text(GetDlgItem(about, IDC_ABOUT_VERSION)), "Version 1.0");
    EXPECT_EQ(Text(GetDlgItem(about, IDC_ABOUT_NOTICE)), "USBKey check and token tools");
    EXPECT_EQ(GetWindow(about, GW_OWNER), dialog);
    EXPECT_FALSE(IsWindowEnabled(dialog)) << "the main dialog takes no input meanwhile";
    EXPECT_TRUE(WaitFor(5000, [&] { return FocusOf(about) == GetDlgItem(about, IDOK); }));

    PostKey(GetDlgItem(about, IDOK), VK_RETURN);
    EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(about); }));
    EXPECT_TRUE(IsWindowEnabled(dialog));
    EXPECT_TRUE(tool.Running());
}

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

bool IsTopmost(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Where an activation request must put `window`, computed independently of the tool.
POINT ExpectedActivationPosition(HWND window) {
    const RECT r = WindowRect(window);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    return POINT{(GetSystemMetrics(SM_CXSCREEN) - w) >> 1, (GetSystemMetrics(SM_CYSCREEN) - h) / 3};
}

bool IsAt(HWND window, POINT at) {
    const RECT r = WindowRect(window);
    return r.left == at.x && r.top == at.y;
}

TEST_F(Gui, SecondStartActivatesTheFirst) {
    Program first(path);
    HWND dialog = Start(first);
    ASSERT_NE(dialog, nullptr);
    SetWindowPos(dialog, nullptr, 3, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitFor(5000, [&] { return IsAt(dialog, POINT{3, 5}); }));
    ASSERT_FALSE(IsTopmost(dialog));
    const POINT expected = ExpectedActivationPosition(dialog);

    Program second(path);
    ASSERT_TRUE(second.Started());
    EXPECT_TRUE(second.WaitForExit(10000)) << "a second start ends at once";
    EXPECT_TRUE(VisibleDialogs(second.Id()).empty());

    EXPECT_TRUE(WaitFor(5000, [&] { return IsAt(dialog, expected) && IsTopmost(dialog); }))
        << "the first window moves to " << expected.x << "," << expected.y
        << " and becomes topmost";
    EXPECT_TRUE(first.Running());
}

TEST_F(Gui, ActivationWithOtherWParamIsIgnored) {
    Program tool(path);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    SetWindowPos(dialog, nullptr, 3, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitFor(5000, [&] { return IsAt(dialog, POINT{3, 5}); }));

    const UINT activation = RegisterWindowMessageA("tarn_tool_single_instance_msgid");
    // Sent rather than posted as a second start does: the dialog's window procedure handles
    // it either way, and a sent message returns only once it has, so anything it was going
    // to do to the window is done when we look.
    for (WPARAM other : {2, 0}) {
        DWORD_PTR ignored = 0;
        ASSERT_TRUE(SendMessageTimeoutA(dialog, activation, other, 0, SMTO_NORMAL, 10000, &ignored))
            << "the main dialog took no message";
    }
    EXPECT_TRUE(IsAt(dialog, POINT{3, 5}));
    EXPECT_FALSE(IsTopmost(dialog));

    // The same message with wParam 1 is the request, which shows the id was the right one.
    PostMessageA(dialog, activation, 1, 0);
    const POINT expected = ExpectedActivationPosition(dialog);
    EXPECT_TRUE(WaitFor(5000, [&] { return IsAt(dialog, expected) && IsTopmost(dialog); }));
}

}  // namespace
}  // namespace kestrove::e2e

// The windows keep answering while the token works: the module's call runs away from the
// windows' thread, the main dialog takes no input meanwhile, and nothing (Exit, closing,
// Esc, a second Initialize) can start or end anything until the call has come back.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/TokenTest.h"

namespace kestrove::e2e {
namespace {

using GuiResponsive = TokenTest;

// Sends `message` and waits for the window's thread to have handled it; false when it took
// none within a few seconds (a thread blocked in a call answers none).
bool Handled(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000,
                               &result) != 0;
}

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

TEST_F(GuiResponsive, WindowsAnswerAndNothingStartsWhileTheTokenIsWiped) {
    const char kStarted[] = "C:\\kestrove-e2e-started";
    const char kRelease[] = "C:\\kestrove-e2e-release";
    // The wipe is held until this scenario has looked at everything it wants to.
    ASSERT_TRUE(
        InstallSimulator({"ext_init_delay_ms=60000", std::string("started_file=") + kStarted,
                          std::string("release_file=") + kRelease}));
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    ASSERT_TRUE(InitializeWith("k3y9Qm"));
    ASSERT_TRUE(WaitFor(10000, [&] { return Exists(kStarted); })) << "the wipe never started";
    HWND wait = AwaitWaitWindow();
    ASSERT_NE(wait, nullptr);

    // Inside the call: both windows take a message at once, and the main one no input.
    EXPECT_TRUE(Handled(main, WM_NULL)) << "the main dialog is blocked";
    EXPECT_TRUE(Handled(wait, WM_NULL)) << "the wait window is blocked";
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_EQ(GetWindow(wait, GW_OWNER), main);

    // Uncovered after something lay over it, the wait window draws itself again.
    InvalidateRect(wait, nullptr, TRUE);
    EXPECT_TRUE(WaitFor(5000, [&] { return !GetUpdateRect(wait, nullptr, FALSE); }))
        << "the wait window was not repainted";

    // Nothing starts and nothing ends while the call runs, however it is asked. Sent, so that
    // each has been handled when its call returns.
    EXPECT_TRUE(Handled(main, WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED)));
    EXPECT_TRUE(Handled(main, WM_COMMAND, MAKEWPARAM(IDC_INITIALIZE, BN_CLICKED)));
    EXPECT_TRUE(Handled(main, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)));
    EXPECT_TRUE(Handled(main, WM_SYSCOMMAND, SC_CLOSE));
    EXPECT_TRUE(Handled(main, WM_CLOSE));
    EXPECT_TRUE(Handled(wait, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)));
    EXPECT_TRUE(Handled(wait, WM_CLOSE));
    EXPECT_TRUE(IsWindow(main));
    EXPECT_TRUE(IsWindowVisible(wait)) << "the wait window stays until the call is over";
    EXPECT_EQ(Dialogs(pid).size(), 2u) << "only the main dialog and the wait window";

    ASSERT_TRUE(WriteBytes(std::wstring(kRelease, kRelease + sizeof(kRelease) - 1), ""));
    const MessageBoxView result = AwaitBox();
    ASSERT_NE(result.window, nullptr);
    EXPECT_EQ(result.text, "Token is initialized successfully!");
    EXPECT_FALSE(IsWindow(wait)) << "the wait window has gone before the result shows";
    Answer(result);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(NothingFurtherOpens()) << "no second request was waiting behind the first";
    EXPECT_EQ(ReadSimulatorState().Get("init_count"), "1");
    EXPECT_TRUE(tool.Running()) << "Exit and closing were refused, not queued";
}

}  // namespace
}  // namespace kestrove::e2e

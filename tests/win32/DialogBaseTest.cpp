// The dialog base under Wine: modal and modeless dialogs end as they should, and an exception
// thrown by a handler comes out of DoModal in our own frames, with the window gone, instead
// of unwinding through the system's.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <stdexcept>

#include "platform/win32/DialogBase.h"
#include "res/resource.h"

namespace kestrove::platform {
namespace {

constexpr UINT_PTR kTimer = 77;

// Any of our templates serves; the main dialog's has buttons to press.
class ProbeDialog : public DialogBase {
  public:
    ProbeDialog() : DialogBase(IDD_MAIN, nullptr, nullptr) {}
    std::function<void(ProbeDialog&)> onInit;
    std::function<void(ProbeDialog&)> onTimer;
    HWND seen = nullptr;

  protected:
    BOOL OnInitDialog() override {
        seen = Handle();
        if (onInit) onInit(*this);
        return TRUE;
    }
    bool OnTimer(UINT_PTR id) override {
        KillTimer(Handle(), id);
        if (onTimer) onTimer(*this);
        return true;
    }
};

TEST(DialogBase, ModalEndsWithTheResultGivenToEndDialog) {
    ProbeDialog dialog;
    dialog.onInit = [](ProbeDialog& d) { SetTimer(d.Handle(), kTimer, 10, nullptr); };
    dialog.onTimer = [](ProbeDialog& d) { d.EndDialog(42); };
    EXPECT_EQ(dialog.DoModal(), 42);
    EXPECT_NE(dialog.seen, nullptr);
    EXPECT_FALSE(IsWindow(dialog.seen)) << "the modal window is destroyed when it ends";
    EXPECT_EQ(dialog.Handle(), nullptr);
}

TEST(DialogBase, ModelessLivesOnTheCallersLoopUntilEndDialogDestroysIt) {
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.Create());
    HWND window = dialog.Handle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    // Nothing of ours runs a loop for it, yet it answers messages sent to it.
    EXPECT_TRUE(SetWindowTextA(window, "modeless"));
    dialog.EndDialog(IDOK);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(dialog.Handle(), nullptr);
    dialog.EndDialog(IDOK);  // a second end is harmless
}

TEST(DialogBase, ModelessWindowGoesWithItsObject) {
    HWND window = nullptr;
    {
        ProbeDialog dialog;
        ASSERT_TRUE(dialog.Create());
        window = dialog.Handle();
    }
    EXPECT_FALSE(IsWindow(window));
}

TEST(DialogBase, ExceptionFromAHandlerLeavesDoModalAfterTheWindowIsGone) {
    ProbeDialog dialog;
    dialog.onInit = [](ProbeDialog& d) { SetTimer(d.Handle(), kTimer, 10, nullptr); };
    dialog.onTimer = [](ProbeDialog&) { throw std::runtime_error("from a handler"); };
    EXPECT_THROW(dialog.DoModal(), std::runtime_error);
    EXPECT_FALSE(IsWindow(dialog.seen));
    // Nothing is left pending for the next dialog.
    EXPECT_NO_THROW(DialogBase::RethrowPending());
    ProbeDialog next;
    next.onInit = [](ProbeDialog& d) { d.EndDialog(IDCANCEL); };
    EXPECT_EQ(next.DoModal(), IDCANCEL);
}

TEST(DialogBase, ExceptionFromInitialisationLeavesNoWindow) {
    ProbeDialog dialog;
    dialog.onInit = [](ProbeDialog&) { throw std::runtime_error("from OnInitDialog"); };
    EXPECT_THROW(dialog.DoModal(), std::runtime_error);
    ASSERT_NE(dialog.seen, nullptr);
    EXPECT_FALSE(IsWindow(dialog.seen));
}

TEST(DialogBase, ExceptionFromAModelessWindowEndsTheModalLoopThatDispatchedIt) {
    ProbeDialog modeless;
    ProbeDialog modal;
    modal.onInit = [&](ProbeDialog&) {
        ASSERT_TRUE(modeless.Create());
        SetTimer(modeless.Handle(), kTimer, 10, nullptr);
    };
    modeless.onTimer = [](ProbeDialog&) { throw std::logic_error("from the modeless window"); };
    EXPECT_THROW(modal.DoModal(), std::logic_error);
    EXPECT_FALSE(IsWindow(modal.seen));
}

}  // namespace
}  // namespace kestrove::platform

#pragma once
// In-process dialog tests: run a real dialog modally and look at it from inside, once it is
// initialised and on screen, and answer the message boxes it opens from a second thread, as
// a person would.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <thread>
#include <utility>

#include "tools/driving/Dialogs.h"

namespace kestrove::testing {

// Dialog D, run modally, calls `check` from its own loop once it is shown. A dialog the check
// leaves open (and that nothing the check posted ends) ends with kLeftOpen.
template <typename D>
class Probed : public D {
  public:
    static constexpr INT_PTR kLeftOpen = -2;

    template <typename... Args>
    explicit Probed(std::function<void(Probed&)> check, Args&&... args)
        : D(std::forward<Args>(args)...), check(std::move(check)) {}

  protected:
    BOOL OnInitDialog() override {
        const BOOL result = D::OnInitDialog();
        PostMessageA(this->Handle(), kCheck, 0, 0);
        return result;
    }
    INT_PTR WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kCheck) {
            check(*this);
            // A timer fires only once the queue is empty: behind whatever the check posted
            // and whatever that posts in turn.
            SetTimer(this->Handle(), kEndTimer, 50, nullptr);
            return TRUE;
        }
        if (message == WM_TIMER && wParam == kEndTimer) {
            KillTimer(this->Handle(), kEndTimer);
            this->EndDialog(kLeftOpen);
            return TRUE;
        }
        return D::WindowProc(message, wParam, lParam);
    }

  private:
    static constexpr UINT kCheck = WM_APP + 71;
    static constexpr UINT_PTR kEndTimer = 0x7E57;
    std::function<void(Probed&)> check;
};

// The icon a message box of this process shows, by the system icon it was given.
inline const char* IconOf(HWND box) {
    // Wine and Windows keep a message box's icon in static 0x440 (stc1 of the box template).
    const auto shown =
        reinterpret_cast<HICON>(SendMessageW(GetDlgItem(box, 0x440), STM_GETICON, 0, 0));
    if (shown == nullptr) return "none";
    if (shown == LoadIconA(nullptr, IDI_HAND)) return "error";
    if (shown == LoadIconA(nullptr, IDI_EXCLAMATION)) return "warning";
    if (shown == LoadIconA(nullptr, IDI_ASTERISK)) return "information";
    return "other";
}

// The number of visible buttons of a dialog.
inline int VisibleButtons(HWND dialog) {
    int count = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        GetClassNameA(child, name, sizeof(name));
        if (lstrcmpiA(name, "button") == 0 && IsWindowVisible(child)) ++count;
    }
    return count;
}

// Waits on a second thread for the next window that `find` returns, lets `look` see it while
// it is open, and then acts on it with `act`. Join only once the window has gone (the thread
// talks to the dialog's thread, which must keep running its loop).
class OtherThread {
  public:
    OtherThread(std::function<HWND()> find, std::function<void(HWND)> look,
                std::function<void(HWND)> act)
        : thread([find = std::move(find), look = std::move(look), act = std::move(act), this] {
              found = find();
              if (found == nullptr) return;
              if (look) look(found);
              if (act) act(found);
          }) {}
    ~OtherThread() {
        if (thread.joinable()) thread.join();
    }
    HWND Join() {
        thread.join();
        return found;
    }

  private:
    HWND found = nullptr;
    std::thread thread;
};

// Answers the next message box of this process with OK, keeping what it showed and its icon.
struct BoxAnswer {
    driving::MessageBoxView view;
    const char* icon = "none";
    int buttons = 0;
    explicit BoxAnswer(std::function<void()> lookBehind = {})
        : watcher(
              [this] {
                  return (view = driving::WaitForMessageBox(GetCurrentProcessId(), 5000)).window;
              },
              [this, lookBehind](HWND box) {
                  icon = IconOf(box);
                  buttons = VisibleButtons(box);
                  if (lookBehind) lookBehind();
              },
              [](HWND box) { driving::Press(box, IDOK); }) {}
    // Call only after the box has closed.
    const driving::MessageBoxView& Seen() {
        watcher.Join();
        return view;
    }

  private:
    OtherThread watcher;
};

// While it lives, no dialog with a caption (a message box, a prompt) can be created on this
// thread: one that should not open fails the test at once instead of waiting for an answer.
// The wait window, which has no caption, still opens.
class NoCaptionedDialogs {
  public:
    NoCaptionedDialogs() {
        refused = 0;
        hook = SetWindowsHookExW(WH_CBT, Refuse, nullptr, GetCurrentThreadId());
    }
    ~NoCaptionedDialogs() { UnhookWindowsHookEx(hook); }
    NoCaptionedDialogs(const NoCaptionedDialogs&) = delete;
    NoCaptionedDialogs& operator=(const NoCaptionedDialogs&) = delete;
    int Refused() const { return refused; }

  private:
    static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            const CREATESTRUCTW& create = *reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
            const LPCWSTR name = create.lpszClass;
            // The dialog class, by its atom or by its name.
            const bool dialog = IS_INTRESOURCE(name)
                                    ? LOWORD(reinterpret_cast<ULONG_PTR>(name)) == 32770
                                    : lstrcmpiW(name, L"#32770") == 0;
            if (dialog && (create.style & WS_CAPTION) == WS_CAPTION) {
                ++refused;
                return 1;
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline int refused = 0;
    HHOOK hook;
};

}  // namespace kestrove::testing

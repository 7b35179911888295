#pragma once
// What the Initialize procedure asks of the screen, and nothing more: the main dialog
// implements it on real windows, tests on a recording fake. No token code touches a window.

#include <functional>
#include <string>

#include "common/Secret.h"
#include "token/Cryptoki.h"

namespace kestrove::token {

enum class MessageIcon {
    Error,        // MB_ICONERROR, 0x10: failures and refused PINs
    Information,  // MB_ICONINFORMATION, 0x40: success
};

class TokenPrompts {
  public:
    virtual ~TokenPrompts() = default;
    // A modal message box owned by the main dialog, captioned with its caption text, OK only.
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
    // The confirmation dialog with the initialisation warning; true only for OK.
    virtual bool Confirm() = 0;
    // The new-PIN dialog, captioned `caption`; true only for OK, and then `pin` holds the new
    // PIN (equal to its confirmation, 6 to 15 bytes). Every other copy the dialog made is
    // wiped before this returns.
    virtual bool AskNewPin(const std::string& caption, common::Secret& pin) = 0;
    // Runs `call` (one call into the module) while the wait window shows `text`, and returns
    // its result once it has come back and the wait window is gone. The call runs away from
    // the windows' thread, so every window keeps answering and painting meanwhile; the main
    // window takes no input until it is over, so nothing else (Exit, closing, a second
    // request) can start, and the module is never called from two threads at once.
    virtual CK_RV RunWhileWaiting(const std::string& text, const std::function<CK_RV()>& call) = 0;
};

}  // namespace kestrove::token

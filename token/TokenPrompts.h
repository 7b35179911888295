#pragma once
// What the token requests (Initialize, Token information, Change PIN) ask of the screen, and nothing more: the main dialog
// implements it on real windows, tests on a recording fake. No token code touches a window.

#include <functional>
#include <string>
#include <vector>

#include "common/Secret.h"
#include "token/CertificateDecoder.h"
#include "token/Cryptoki.h"
#include "token/ReadToken.h"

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
    // The Change PIN dialog, captioned `caption`; true only for OK, and then `current` holds
    // the current PIN (not empty) and `newPin` the new one (equal to its confirmation, 6 to 15
    // bytes). Every other copy the dialog made is wiped before this returns.
    virtual bool AskPinChange(const std::string& caption, common::Secret& current,
                              common::Secret& newPin) = 0;
    // The token information dialog, modal, for `tokens` (at least one, the first the one the
    // other requests act on) as read at `readAt`, which the days left count from.
    virtual void ShowTokenInformation(const std::vector<TokenDescription>& tokens,
                                      UtcTime readAt) = 0;
    // Runs `call` (one call into the module) while the wait window shows `text`, and returns
    // its result once it has come back and the wait window is gone. The call runs away from
    // the windows' thread, so every window keeps answering and painting meanwhile; the main
    // window takes no input until it is over, so nothing else (Exit, closing, a second
    // request) can start, and the module is never called from two threads at once.
    virtual CK_RV RunWhileWaiting(const std::string& text, const std::function<CK_RV()>& call) = 0;
};

}  // namespace kestrove::token

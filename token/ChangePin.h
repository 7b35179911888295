#pragma once
// The Change PIN command: the user knows the current PIN and sets a new one. Bind the module,
// take the first token, ask for both PINs, hold the new one to the rules every new PIN
// passes, then C_SetPIN in a read-write session while the wait window shows. Every outcome
// is a message box.

#include <string>

#include "common/Secret.h"
#include "i18n/StringCatalog.h"
#include "token/Cryptoki.h"
#include "token/TokenModule.h"
#include "token/TokenPrompts.h"

namespace kestrove::token {

enum class PinChange {
    Changed,
    WrongPin,           // the current PIN was refused, and the token says nothing more
    WrongPinCountLow,   // ... and now flags a low count
    WrongPinFinalTry,   // ... and now flags the final try
    Locked,             // the PIN is locked, before the call or by it
    NoPin,              // the token has no user PIN yet: only Initialize sets one
    Failed,             // anything else, with the module's result
};

struct PinChangeResult {
    PinChange outcome = PinChange::Failed;
    CK_RV result = CKR_GENERAL_ERROR;  // what the failing call returned
};

// The calls themselves, on a ready module: a read-write session on `slot`, C_SetPIN, the
// session closed again; after a refused current PIN, the token's flags say how many tries
// are left. The PINs are only read.
PinChangeResult SetPin(const CK_FUNCTION_LIST& functions, CK_SLOT_ID slot,
                       const common::Secret& current, const common::Secret& newPin);

// The outcome's message in `texts`' language (20028, 20030 to 20035).
std::string PinChangeMessage(const PinChangeResult& result, const i18n::StringCatalog& texts);

// `caption` is the main dialog's caption text, the Change PIN dialog's too.
void ChangePin(TokenModule& module, TokenPrompts& prompts, const i18n::StringCatalog& texts,
               const std::string& caption);

}  // namespace kestrove::token

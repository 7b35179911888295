#pragma once
// The Initialize command: bind the module, find the token, confirm, ask for the new PIN,
// apply the PIN rules, and wipe and personalise the token through ExtInitToken while the
// wait window shows. Every outcome is a message box; nothing goes to the log pane.

#include <string>

#include "i18n/StringCatalog.h"
#include "token/TokenModule.h"
#include "token/TokenPrompts.h"

namespace kestrove::token {

// Every message is in `texts`' language; `caption` is the main dialog's caption text, which
// the PIN dialog takes as its own.
void InitializeToken(TokenModule& module, TokenPrompts& prompts, const i18n::StringCatalog& texts,
                     const std::string& caption);

}  // namespace kestrove::token

#pragma once
// The start every token request from the window shares (Initialize, Token information,
// Change PIN): bind the module and find the slots that hold a token, or show why not.

#include <optional>
#include <string_view>
#include <vector>

#include "i18n/StringCatalog.h"
#include "token/TokenModule.h"
#include "token/TokenPrompts.h"

namespace kestrove::token {

// The slots that hold a token, in the module's order; nothing after showing, in `texts`'
// language, why there are none to be had: the binding's failure (10001 to 10003), no token
// (10004), or a count no list can be made for (10005).
std::optional<std::vector<CK_SLOT_ID>> BindAndFindTokens(TokenModule& module, TokenPrompts& prompts,
                                                         const i18n::StringCatalog& texts);

// The message that refuses `pin` as a new PIN by the rules every new PIN is held to (10012 to
// 10014), or null when it passes them. Its length and confirmation are the dialog's to judge.
const i18n::Text* NewPinRefusal(std::string_view pin);

}  // namespace kestrove::token

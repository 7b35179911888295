#pragma once
// The Token information command, and the words both its dialog and the console report use for
// what a token says about itself.

#include <string>
#include <vector>

#include "i18n/StringCatalog.h"
#include "token/CertificateDecoder.h"
#include "token/ReadToken.h"
#include "token/TokenModule.h"
#include "token/TokenPrompts.h"

namespace kestrove::token {

// Bind the module and find the tokens (with the messages Initialize shows when that fails),
// read them while the wait window shows, then show the dialog. The certificates' session is
// closed before the dialog opens. `now` is when the request was made.
void ShowTokenInformation(TokenModule& module, TokenPrompts& prompts,
                          const i18n::StringCatalog& texts, const CertificateDecoder& decoder,
                          UtcTime now);

// The PIN state in words (20010 to 20015).
std::string PinStateText(PinState state, const i18n::StringCatalog& texts);

// The token's description, one line each: label, manufacturer, model, serial number and the
// PIN's state (20005 to 20009). In the catalogue's encoding: the token's fields are ASCII.
std::vector<std::string> DescribeToken(const TokenDescription& token,
                                       const i18n::StringCatalog& texts);

}  // namespace kestrove::token

#pragma once
// Re-texts a dialog from the catalogue: its caption under the dialog's identifier, and each
// direct button or static child under its control identifier. The current texts serve as
// defaults, so whatever the language file does not cover stays as the template has it.

#include <cstdint>

#include "platform/WindowTree.h"

namespace kestrove::i18n {

class StringCatalog;

void TranslateDialog(StringCatalog& catalog, platform::WindowTree& windows,
                     platform::WindowRef window, std::int32_t dialogIdentifier);

}  // namespace kestrove::i18n

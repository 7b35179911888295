#pragma once
// Re-texts a dialog from the catalogue: its caption under the dialog's identifier, and each
// direct button or static child under its control identifier. Only the texts the language
// file gives are written; every other window keeps the text its template gave it, untouched,
// so that no text goes through a read and write in the ANSI code page, which would turn what
// that code page cannot hold (the About dialog's Chinese on an English system) into "?".

#include <cstdint>

#include "platform/WindowTree.h"

namespace kestrove::i18n {

class StringCatalog;

void TranslateDialog(const StringCatalog& catalog, platform::WindowTree& windows,
                     platform::WindowRef window, std::int32_t dialogIdentifier);

}  // namespace kestrove::i18n

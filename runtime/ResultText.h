#pragma once
// The word that closes each section of the check's and the repair's report.

#include <string>

#include "i18n/StringCatalog.h"

namespace kestrove::runtime {

inline std::string ResultText(const i18n::StringCatalog& texts, bool failed) {
    return texts.GetString(failed ? text::Failed : text::Succeeded);
}

}  // namespace kestrove::runtime

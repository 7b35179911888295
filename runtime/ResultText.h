#pragma once
// The word that closes each section of the check's and the repair's report.

#include <string>

#include "i18n/StringCatalog.h"

namespace kestrove::runtime {

inline std::string ResultText(bool failed) {
    return failed ? i18n::GetString(text::Failed) : i18n::GetString(text::Succeeded);
}

}  // namespace kestrove::runtime

#pragma once
// Filling a translatable pattern with one text. Patterns come from language files that
// translators write, so they are never handed to printf: only the first "%s" takes the
// argument, "%%" becomes "%", and every other "%" sequence stays as it is.

#include <string>
#include <string_view>

namespace kestrove::i18n {

std::string SubstituteText(std::string_view pattern, std::string_view argument);

}  // namespace kestrove::i18n

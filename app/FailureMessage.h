#pragma once
// What the user is told when the program has to end on a failure nobody handled.

#include <exception>
#include <string>

namespace kestrove::i18n {
class StringCatalog;
}

namespace kestrove::app {

// The failure's own words for `failure` (what() of a standard exception, or a plain phrase
// for anything else).
std::string DescribeFailure(const std::exception_ptr& failure);

// Text 20000 with the failure's words, in `texts`' language, or in English when there is no
// catalogue (it could not be made, or it is gone).
std::string FailureMessage(const i18n::StringCatalog* texts, const std::string& failure);

}  // namespace kestrove::app

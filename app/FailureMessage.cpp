/*
 * Turns an unhandled failure into user text: the exception's what() or a fixed phrase, placed into
 * the UnexpectedError pattern from the catalogue, or into its English form when there is none.
 */
#include "app/FailureMessage.h"

#include "i18n/FormatText.h"
#include "i18n/StringCatalog.h"

namespace kestrove::app {

std::string DescribeFailure(const std::exception_ptr& failure) {
    try {
        // A null pointer skips the rethrow and gets the unknown-kind phrase below.
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& known) {
        return known.what();
    } catch (...) {
    }
    return "an exception of an unknown kind";
}

std::string FailureMessage(const i18n::StringCatalog* texts, const std::string& failure) {
    const std::string pattern = texts != nullptr ? texts->GetString(text::UnexpectedError)
                                                 : std::string(text::UnexpectedError.english);
    return i18n::SubstituteText(pattern, failure);
}

}  // namespace kestrove::app

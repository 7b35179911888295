#pragma once
// Where the language files are looked for when nobody said: beside the executable, named
// after it.

#include <cstdint>
#include <optional>
#include <string>

namespace kestrove::i18n {

struct ExecutableParts {
    std::string folder;    // the path before the last backslash, without it
    std::string baseName;  // the file name after it, cut before its last dot if it has one
};

// Nothing for an empty path or one without a backslash.
std::optional<ExecutableParts> SplitExecutablePath(const std::string& path);

// folder + "\" (unless it already ends with one) + name + "_" + identifier as unsigned + ".lng"
std::string LanguageFilePath(const std::string& folder, const std::string& name,
                             std::int32_t identifier);

}  // namespace kestrove::i18n

/*
 * Splits an executable's path at its last backslash into a folder and a dotless base name, and
 * builds a language file's path from a folder, a name and an identifier.
 */
#include "i18n/ExecutablePath.h"

namespace kestrove::i18n {

// For example, "C:\app\tool.exe" gives the folder "C:\app" and the base name "tool".
std::optional<ExecutableParts> SplitExecutablePath(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    if (path.empty() || slash == std::string::npos) return std::nullopt;
    ExecutableParts parts{path.substr(0, slash), path.substr(slash + 1)};
    const std::size_t dot = parts.baseName.rfind('.');
    // Only the last dot is cut, so "tool.v2.exe" gives "tool.v2".
    if (dot != std::string::npos) parts.baseName.erase(dot);
    return parts;
}

std::string LanguageFilePath(const std::string& folder, const std::string& name,
                             std::int32_t identifier) {
    std::string path = folder;
    // An empty folder gives a path that starts with a backslash.
    if (path.empty() || path.back() != '\\') path += '\\';
    // Identifiers are written unsigned, so a stored -5 names "..._4294967291.lng".
    path += name + "_" + std::to_string(static_cast<std::uint32_t>(identifier)) + ".lng";
    return path;
}

}  // namespace kestrove::i18n

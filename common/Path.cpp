/*
 * Builds and takes apart Windows path text. Joining refuses any result longer than the platform's
 * path buffer, and the splitting helpers all cut where SplitAtLastBackslash finds the last
 * backslash.
 */
#include "common/Path.h"

namespace kestrove::common {

std::optional<std::string> FittingPath(std::string text) {
    // A path of 259 characters passes, but one of 260 is refused because the buffer also needs
    // room for its terminator.
    if (text.size() > kMaxPathLength) return std::nullopt;
    return text;
}

std::optional<std::string> JoinPath(const std::optional<std::string>& folder,
                                    std::string_view name) {
    // An unknown folder makes the joined path unknown too, instead of producing a bare "\name".
    if (!folder) return std::nullopt;
    return FittingPath(*folder + "\\" + std::string(name));
}

std::optional<PathParts> SplitAtLastBackslash(std::string_view path) {
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) return std::nullopt;
    return PathParts{std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

std::string FileName(std::string_view path) {
    if (auto parts = SplitAtLastBackslash(path)) return std::move(parts->name);
    return std::string(path);
}

std::string FolderWithBackslash(std::string_view path) {
    if (auto parts = SplitAtLastBackslash(path)) return parts->folder + '\\';
    // With no backslash, "C:tool.exe" gives "C". An empty path gives an empty string, because
    // substr clamps the count.
    return std::string(path.substr(0, 1));
}

bool IsWholeAbsolutePath(std::string_view path) {
    if (path.starts_with("\\\\")) return true;
    if (path.size() < 3) return false;
    const char drive = path[0];
    const bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    return letter && path[1] == ':' && path[2] == '\\';
}

std::optional<ExecutableParts> SplitExecutablePath(std::string_view path) {
    std::optional<PathParts> parts = SplitAtLastBackslash(path);
    if (!parts) return std::nullopt;
    ExecutableParts executable{std::move(parts->folder), std::move(parts->name)};
    const std::size_t dot = executable.baseName.rfind('.');
    // Only the last dot is cut: "C:\app\kestrove.setup.exe" gives folder "C:\app" and base name
    // "kestrove.setup".
    if (dot != std::string::npos) executable.baseName.erase(dot);
    return executable;
}

}  // namespace kestrove::common

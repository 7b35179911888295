#pragma once
// Windows path text, shared by everything that names files: the fixed buffer size the
// platform's calls use, and splitting a path at its last backslash.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrove::common {

// MAX_PATH: the size, terminator included, of every fixed text buffer the tool hands to the
// platform: paths, registry values it reads, and window texts.
inline constexpr std::size_t kMaxPath = 260;
// The longest text such a buffer holds.
inline constexpr std::size_t kMaxPathLength = kMaxPath - 1;

// `text` when it fits a path buffer, else nothing: a cut-off path would name another place.
std::optional<std::string> FittingPath(std::string text);
// folder + "\\" + name, when the folder is known and the result fits.
std::optional<std::string> JoinPath(const std::optional<std::string>& folder,
                                    std::string_view name);

struct PathParts {
    std::string folder;  // everything before the last backslash, without it
    std::string name;    // everything after it
};

// Nothing when the path has no backslash.
std::optional<PathParts> SplitAtLastBackslash(std::string_view path);

// The part after the last backslash, or the whole path when it has none.
std::string FileName(std::string_view path);

// The path up to and including its last backslash; with none, just its first character
// (nothing when empty). This is how the program finds the folder it was started from.
std::string FolderWithBackslash(std::string_view path);

// True for a path that names one place whatever the current drive and folder: it starts with
// a drive letter and ":\", or with "\\" (a network share or a device). Anything else is read
// against the current drive or folder ("\x" is x at the root of the current drive, "C:x" is x
// in drive C's current folder), so whoever can write there decides what the path names.
bool IsWholeAbsolutePath(std::string_view path);

struct ExecutableParts {
    std::string folder;    // the path before the last backslash, without it
    std::string baseName;  // the file name after it, cut before its last dot if it has one
};

// Where the program lives and what it is called. Nothing for an empty path or one without
// a backslash.
std::optional<ExecutableParts> SplitExecutablePath(std::string_view path);

}  // namespace kestrove::common

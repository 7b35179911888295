#include "platform/win32/Win32FileSystem.h"

#include <windows.h>
// after windows.h, which it needs
#include <shlwapi.h>

#include "common/Path.h"

namespace kestrove::platform {

bool Win32FileSystem::PathExists(const std::string& path) {
    return PathFileExistsA(path.c_str()) != FALSE;
}

std::optional<std::string> Win32FileSystem::SystemDirectory() {
    char buffer[common::kMaxPath] = {};
    const UINT length = GetSystemDirectoryA(buffer, sizeof(buffer));
    // 0 is failure; a length of the buffer size or more is the size it would need.
    if (length == 0 || length >= sizeof(buffer)) return std::nullopt;
    return std::string(buffer, length);
}

}  // namespace kestrove::platform

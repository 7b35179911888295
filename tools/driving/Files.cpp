/*
 * Turns Unix paths into Wine's Z: drive form and reads or writes whole files through the Win32
 * file API. Each function opens and closes its own handle, so they share no state and may be
 * called in any order.
 */
#include "tools/driving/Files.h"

#include <windows.h>

namespace kestrove::driving {

// Expects an absolute Unix path: "/tmp/a b" becomes "Z:\tmp\a b".
std::string WindowsPath(const std::string& unixPath) {
    // Wine maps the Unix root to drive Z:.
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    const std::size_t slash = path.rfind(L'\\');
    // Only the immediate parent folder is made, not its ancestors; a failure here, such as a
    // folder that already exists, is ignored and left to CreateFileW.
    if (slash != std::wstring::npos) CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::optional<std::string> ReadBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    bool ok = true;
    // ReadFile reports end of file as success with zero bytes read, which ends the loop; a failed
    // read leaves ok false and discards the bytes read so far.
    while ((ok = ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    if (!ok) return std::nullopt;
    return bytes;
}

std::string SystemFile(const char* name) {
    char system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(system, sizeof(system));
    if (length == 0 || length >= sizeof(system)) return {};
    return std::string(system) + "\\" + name;
}

}  // namespace kestrove::driving

/*
 * Win32 calls behind the registry, file system and process interfaces. Registry keys travel as
 * opaque RegistryKey values that AsKey turns back into an HKEY, and every key opened or created
 * lies below HKEY_LOCAL_MACHINE. The registry functions return the raw Win32 status and fill their
 * out parameter only on ERROR_SUCCESS. A key opened here stays open until CloseKey is called with
 * it. ProcessRegistry, ProcessFileSystem and ProcessProcesses each hand out one function-local
 * static instance, built on its first call.
 */
#include "platform/win32/Win32Machine.h"

#include <windows.h>
// after windows.h, which they need
#include <shlwapi.h>
#include <tlhelp32.h>

#include <cstring>

#include "platform/ModulePath.h"

namespace kestrove::platform {

namespace {
HKEY AsKey(RegistryKey key) { return reinterpret_cast<HKEY>(key); }
}  // namespace

std::int32_t Win32Registry::OpenKey(const std::string& path, RegistryAccess access,
                                    RegistryKey& key) {
    HKEY opened = nullptr;
    // Only Query asks for KEY_QUERY_VALUE alone; any other access asks for KEY_ALL_ACCESS, which
    // can be denied where a query would be allowed.
    const REGSAM sam = access == RegistryAccess::Query ? KEY_QUERY_VALUE : KEY_ALL_ACCESS;
    const LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, sam, &opened);
    // On failure `key` is left as the caller had it.
    if (status == ERROR_SUCCESS) key = reinterpret_cast<RegistryKey>(opened);
    return status;
}

std::int32_t Win32Registry::CreateKey(const std::string& path, RegistryKey& key) {
    HKEY created = nullptr;
    DWORD disposition = 0;
    const LONG status =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &created, &disposition);
    if (status == ERROR_SUCCESS) key = reinterpret_cast<RegistryKey>(created);
    return status;
}

std::int32_t Win32Registry::QueryValue(RegistryKey key, const std::string& name,
                                       std::size_t capacity, std::vector<std::uint8_t>& data) {
    // The buffer is sized up front; `size` goes in as its capacity and comes back as the byte
    // count the system wrote.
    std::vector<std::uint8_t> buffer(capacity, 0);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(capacity);
    const LONG status =
        RegQueryValueExA(AsKey(key), name.c_str(), nullptr, &type, buffer.data(), &size);
    // A value larger than `capacity` gives ERROR_MORE_DATA, which is returned as is and leaves
    // `data` untouched.
    if (status != ERROR_SUCCESS) return status;
    // The value's type is read but not passed on. For example, with capacity 260 and a 12-byte
    // value, `data` ends up holding 12 bytes.
    buffer.resize(std::min<std::size_t>(size, capacity));
    data = std::move(buffer);
    return ERROR_SUCCESS;
}

std::int32_t Win32Registry::SetValue(RegistryKey key, const std::string& name, std::uint32_t type,
                                     const std::vector<std::uint8_t>& data) {
    return RegSetValueExA(AsKey(key), name.c_str(), 0, type, data.data(),
                          static_cast<DWORD>(data.size()));
}

void Win32Registry::CloseKey(RegistryKey key) { RegCloseKey(AsKey(key)); }

bool Win32FileSystem::PathExists(const std::string& path) {
    return PathFileExistsA(path.c_str()) != FALSE;
}

std::optional<std::string> Win32FileSystem::SystemDirectory() {
    char buffer[kPathBufferSize] = {};
    const UINT length = GetSystemDirectoryA(buffer, sizeof(buffer));
    // 0 is failure; a length of the buffer size or more is the size it would need.
    if (length == 0 || length >= sizeof(buffer)) return std::nullopt;
    return std::string(buffer, length);
}

bool Win32Processes::ListExecutableNames(std::vector<std::string>& names) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    // The list is cleared only once the snapshot exists, so on failure the caller's old names
    // remain.
    names.clear();
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        // szExeFile may be filled to its end with no terminator, so the length is bounded by the
        // array rather than taken from strlen.
        const void* end = std::memchr(entry.szExeFile, '\0', sizeof(entry.szExeFile));
        const std::size_t length = end != nullptr
                                       ? static_cast<const char*>(end) - entry.szExeFile
                                       : sizeof(entry.szExeFile);
        names.emplace_back(entry.szExeFile, length);
    }
    CloseHandle(snapshot);
    return true;
}

bool Win32Processes::Start(const std::string& path) {
    // The application name is given, so Windows starts exactly this file; the command line
    // repeats it quoted, as programs expect to find themselves in argv[0].
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // The command line is passed through data() because CreateProcessA may write into that buffer.
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    // Both handles are closed at once: the started program is not waited for and keeps running on
    // its own.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

Registry& ProcessRegistry() {
    // Constructed on the first call; later calls return the same object.
    static Win32Registry registry;
    return registry;
}

FileSystem& ProcessFileSystem() {
    static Win32FileSystem files;
    return files;
}

Processes& ProcessProcesses() {
    static Win32Processes processes;
    return processes;
}

}  // namespace kestrove::platform

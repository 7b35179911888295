/*
 * Reads what a Kestrove install left in the prefix and drives its setup for the installer
 * scenarios. ReadInstallation collects three things into one Installation value: the install
 * folder's tree with each file's bytes and write time, the Start menu shortcut's bytes, and the
 * uninstall key's values as text. Scenarios compare two such values with == and print them through
 * PrintTo, which shows each file's size and FNV-1a fingerprint instead of its bytes. The other
 * helpers find the built files and the setup through environment variables, read and set strings
 * in the same uninstall key, and poll dialogs until a button or a window's text appears.
 */
#include "tests/installer/Installation.h"

// after windows.h, which it needs
#include <shlobj.h>

#include <cstdlib>
#include <vector>

#include "tools/driving/Dialogs.h"
#include "tools/driving/Files.h"
#include "tools/driving/Waiting.h"

namespace kestrove::installer_tests {

namespace {

// Uninstall key under HKEY_LOCAL_MACHINE, shared by ReadEntry, EntryString and SetEntryString.
constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrove";

std::string Narrow(const std::wstring& text) {
    // The first call, with no buffer, returns the UTF-8 byte count; the second call fills a string
    // of exactly that size. Empty text gives a length of 0 and an empty string.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

// The Unix paths the build hands over are plain ASCII.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// An unset variable gives an empty path. The reads that use it then fail, and BuiltFiles records
// its "unreadable" marker.
std::wstring BuiltPath(const char* variable) {
    const char* unixPath = std::getenv(variable);
    return unixPath != nullptr ? Wide(driving::WindowsPath(unixPath)) : L"";
}

// Keys are relative to the install folder. A folder "lang" holding Kestrove_1033.lng gives "lang\"
// with an empty File and then "lang\Kestrove_1033.lng".
void ReadFolder(const std::wstring& folder, const std::string& inside,
                std::map<std::string, Installation::File>& files) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        // Skips FindFirstFileW's own entries for the folder and its parent, so the recursion does
        // not loop.
        if (name == L"." || name == L"..") continue;
        const std::string path = inside + Narrow(name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            files[path + "\\"] = {};
            ReadFolder(folder + L"\\" + name, path + "\\", files);
        } else {
            // FILETIME keeps its two halves apart; joining them makes a rewrite with identical
            // bytes still compare unequal.
            const std::uint64_t written =
                (std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) |
                found.ftLastWriteTime.dwLowDateTime;
            // An unreadable file is still listed, with a marker as its bytes, so it cannot
            // silently drop out of a comparison.
            files[path] = {driving::ReadBytes(folder + L"\\" + name).value_or("<unreadable>"),
                           written};
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring ShortcutPath() {
    wchar_t programs[MAX_PATH] = {};
    // On failure the path is empty, and ReadInstallation leaves the shortcut absent.
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs) !=
        S_OK) {
        return L"";
    }
    return std::wstring(programs) + L"\\Kestrove.lnk";
}

std::optional<std::map<std::string, std::string>> ReadEntry() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::map<std::string, std::string> values;
    // Enumeration stops at the first call that does not succeed, which includes the end of the
    // values.
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        BYTE data[2048];
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS) {
            break;
        }
        std::string shown;
        if (type == REG_SZ) {
            // dataSize counts bytes, so dividing by sizeof(wchar_t) gives characters. The stored
            // terminator is then trimmed so that it does not reach the text.
            std::wstring text(reinterpret_cast<const wchar_t*>(data), dataSize / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0') text.pop_back();
            shown = "REG_SZ:" + Narrow(text);
        } else if (type == REG_DWORD && dataSize == 4) {
            DWORD number = 0;
            CopyMemory(&number, data, sizeof(number));
            shown = "REG_DWORD:" + std::to_string(number);
        } else {
            shown = "type " + std::to_string(type) + ", " + std::to_string(dataSize) + " bytes";
        }
        // On return nameLength holds the name's length without its terminator.
        values[Narrow(std::wstring(name, nameLength))] = shown;
    }
    RegCloseKey(key);
    return values;
}

// FNV-1a, so that a failure can tell files apart without printing them.
std::uint32_t Fingerprint(const std::string& bytes) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace

std::wstring InstallFolder() {
    wchar_t folder[MAX_PATH] = {};
    // The return value counts the terminator. It is 0 on failure and above MAX_PATH when the
    // buffer is too small, and both cases give an empty path.
    const DWORD length = ExpandEnvironmentStringsW(L"%ProgramFiles%\\Kestrove", folder, MAX_PATH);
    return length > 0 && length <= MAX_PATH ? folder : L"";
}

Installation ReadInstallation() {
    Installation installation;
    // A file at that path, rather than a folder, counts as no folder, and its contents are not
    // read.
    const DWORD attributes = GetFileAttributesW(InstallFolder().c_str());
    installation.folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (installation.folder) ReadFolder(InstallFolder(), "", installation.files);
    const std::wstring shortcut = ShortcutPath();
    if (!shortcut.empty()) installation.shortcut = driving::ReadBytes(shortcut);
    installation.entry = ReadEntry();
    return installation;
}

std::string Installation::Value(const std::string& name) const {
    // A missing key and a missing value both read "<absent>".
    if (!entry) return "<absent>";
    auto found = entry->find(name);
    return found != entry->end() ? found->second : "<absent>";
}

void PrintTo(const Installation& installation, std::ostream* os) {
    *os << "\n  folder: " << (installation.folder ? "present" : "absent");
    for (const auto& [path, file] : installation.files) {
        *os << "\n  " << path;
        // Folders have no bytes, so only their path is printed.
        if (path.ends_with('\\')) continue;
        *os << ": " << file.bytes.size() << " bytes, FNV-1a " << std::hex << Fingerprint(file.bytes)
            << ", written " << file.written << std::dec;
    }
    *os << "\n  shortcut: "
        << (installation.shortcut ? std::to_string(installation.shortcut->size()) + " bytes"
                                  : "absent");
    *os << "\n  uninstall entry:";
    if (!installation.entry) *os << " absent";
    if (installation.entry) {
        for (const auto& [name, value] : *installation.entry)
            *os << "\n    " << name << " = " << value;
    }
}

bool KeepShortcutsInPrefix() {
    HKEY key = nullptr;
    // Creates the override key if the prefix does not have it yet.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // An empty override disables the program.
    const bool ok =
        RegSetValueExW(key, L"winemenubuilder.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""),
                       sizeof(wchar_t)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

std::map<std::string, std::string> BuiltFiles() {
    std::map<std::string, std::string> files;
    const std::wstring languages = BuiltPath("KESTROVE_LANG");
    // Keys use the same backslash paths as Installation::files, so each one can be looked up there
    // directly.
    const std::pair<std::string, std::wstring> sources[] = {
        {"Kestrove.exe", BuiltPath("KESTROVE_EXE")},
        {"kestrove-check.exe", BuiltPath("KESTROVE_CHECK")},
        {"lang\\Kestrove_1028.lng", languages + L"\\Kestrove_1028.lng"},
        {"lang\\Kestrove_1033.lng", languages + L"\\Kestrove_1033.lng"},
        {"lang\\Kestrove_2052.lng", languages + L"\\Kestrove_2052.lng"},
    };
    for (const auto& [inside, source] : sources) {
        // A missing build output becomes a marker that names its source, so a failure shows which
        // one is missing.
        files[inside] = driving::ReadBytes(source).value_or("<" + Narrow(source) + " unreadable>");
    }
    return files;
}

driving::CommandLine SetupCommand(const std::wstring& arguments) {
    // The path is quoted so that spaces in it survive as one argument.
    return {L"\"" + BuiltPath("KESTROVE_SETUP") + L"\" " + arguments};
}

DWORD RunToEnd(const driving::CommandLine& command) {
    driving::Program program(command);
    // Waits up to 120 s. STILL_ACTIVE stands in for the exit code when the program has not ended.
    return program.WaitForExit(120000) ? program.ExitCode() : STILL_ACTIVE;
}

std::wstring EntryString(const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return L"";
    }
    wchar_t value[1024] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);  // room for the end the value may lack
    DWORD type = 0;
    // A value that exists but is not REG_SZ also gives an empty string.
    const bool ok = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value),
                                     &size) == ERROR_SUCCESS &&
                    type == REG_SZ;
    RegCloseKey(key);
    return ok ? value : L"";
}

bool SetEntryString(const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    const bool ok =
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool WaitForButton(HWND window, int id, const std::string& text) {
    // Polls for up to 20 s. The text must match exactly, including the & that marks the access
    // key.
    return driving::WaitFor(20000, [&] {
        HWND button = GetDlgItem(window, id);
        return button != nullptr && IsWindowEnabled(button) && driving::Text(button) == text;
    });
}

namespace {

// prefix is a reference, so a search must not outlive the string it was built from.
struct DescendantSearch {
    const std::string& prefix;
    HWND found = nullptr;
};

BOOL CALLBACK TakeIfStartsWith(HWND child, LPARAM context) {
    auto* search = reinterpret_cast<DescendantSearch*>(context);
    // Returning TRUE continues the enumeration; FALSE stops it at the first match.
    if (!driving::Text(child).starts_with(search->prefix)) return TRUE;
    search->found = child;
    return FALSE;
}

}  // namespace

HWND DescendantStartingWith(HWND window, const std::string& prefix) {
    DescendantSearch search{prefix};
    // EnumChildWindows visits children at every depth, so found stays null only when no window
    // under `window` matches.
    EnumChildWindows(window, TakeIfStartsWith, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace kestrove::installer_tests

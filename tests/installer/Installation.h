#pragma once
// The installer scenarios' view of Kestrove as installed in their prefix: what the setup left
// (every file with its bytes and time, the shortcut, the uninstall entry), the setup and the
// uninstaller run the way a person or a deployment tool runs them, and their pages driven as
// a person would.

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "tools/driving/Processes.h"

namespace kestrove::installer_tests {

// Program Files\Kestrove in this prefix.
std::wstring InstallFolder();

// Everything of Kestrove that can be found installed, read without disturbing it.
struct Installation {
    struct File {
        std::string bytes;  // empty for a folder
        std::uint64_t written = 0;
        bool operator==(const File&) const = default;
    };
    // By path inside the install folder; folders end with a backslash.
    std::map<std::string, File> files;
    bool folder = false;
    std::optional<std::string> shortcut;  // the Start menu shortcut's bytes
    // The uninstall entry's values, "type:data" by name; nothing when the key is absent.
    std::optional<std::map<std::string, std::string>> entry;

    bool operator==(const Installation&) const = default;
    bool Empty() const { return !folder && files.empty() && !shortcut && !entry; }
    // The entry's value `name` as text ("REG_SZ:..."), or "<absent>".
    std::string Value(const std::string& name) const;
    friend void PrintTo(const Installation& installation, std::ostream* os);
};
Installation ReadInstallation();

// Stops Wine from turning the shortcut into a launcher on the Linux desktop.
bool KeepShortcutsInPrefix();

// The built files the setup packs (KESTROVE_EXE, KESTROVE_CHECK, KESTROVE_LANG: Unix paths),
// by their path inside the install folder.
std::map<std::string, std::string> BuiltFiles();

// The setup (KESTROVE_SETUP, a Unix path) started with `arguments`.
driving::CommandLine SetupCommand(const std::wstring& arguments);
// Runs `command` to its end; its exit code, or STILL_ACTIVE if it did not end.
DWORD RunToEnd(const driving::CommandLine& command);

// The uninstall entry's string `name`, empty if absent; and setting it.
std::wstring EntryString(const wchar_t* name);
bool SetEntryString(const wchar_t* name, const std::wstring& value);

// Waits until button `id` of `window` is enabled and reads `text`.
bool WaitForButton(HWND window, int id, const std::string& text);
// The first window under `window`, at any depth, whose text starts with `prefix`.
HWND DescendantStartingWith(HWND window, const std::string& prefix);

}  // namespace kestrove::installer_tests

#pragma once
// The GUI scenarios' side of driving Kestrove.exe: the program and its language files
// installed in the scenario's own prefix, and its system menu read from inside. Finding,
// reading and clicking its windows is the development tools' (tools/driving), which the
// scenarios use by their plain names.

#include <windows.h>

#include <string>

#include "tools/driving/Dialogs.h"
#include "tools/driving/Files.h"
#include "tools/driving/Processes.h"
#include "tools/driving/Waiting.h"

namespace kestrove::e2e {

using namespace kestrove::driving;

// Copies the program under test (KESTROVE_EXE, a Unix path) to C:\Kestrove and returns the
// Windows path of the copy.
std::string InstallProgram();
// Writes C:\Kestrove\lang\<name> with exactly these bytes.
bool InstallLanguageFile(const std::string& name, const std::string& bytes);
// Copies the shipped language files (the folder KESTROVE_LANG, a Unix path) to
// C:\Kestrove\lang and returns that folder, or "" on failure.
std::string InstallShippedLanguages();

// Copies the program under test into `folder` (made if need be), a wide path that may hold
// characters outside the ANSI code page, and returns the copy's path; empty on failure.
std::wstring InstallProgramIn(const std::wstring& folder);

// The items of `dialog`'s system menu, read inside its process through the menu probe DLL:
// one line per item, "<id>\t<text>" or "-" for a separator. Empty if the probe got no answer.
std::string SystemMenuItems(HWND dialog);

}  // namespace kestrove::e2e

/*
 * Copies the program under test and its language files into C:\Kestrove, or another folder, inside
 * the prefix, taking their sources from environment variables that hold Unix paths turned into
 * Windows ones by WindowsPath. Each function returns an empty result when its variable is unset or
 * a copy fails.
 */
#include "tests/e2e/GuiDriver.h"

#include <cstdlib>

namespace kestrove::e2e {

bool InstallLanguageFile(const std::string& name, const std::string& bytes) {
    // Creation is unchecked, so a folder left by an earlier call does no harm.
    CreateDirectoryA("C:\\Kestrove", nullptr);
    // Language file names are plain ASCII.
    return WriteBytes(L"C:\\Kestrove\\lang\\" + std::wstring(name.begin(), name.end()), bytes);
}

std::string InstallShippedLanguages() {
    const char* unixPath = std::getenv("KESTROVE_LANG");
    if (unixPath == nullptr) return {};
    const std::string source = WindowsPath(unixPath);
    CreateDirectoryA("C:\\Kestrove", nullptr);
    CreateDirectoryA("C:\\Kestrove\\lang", nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((source + "\\*.lng").c_str(), &found);
    // A missing source folder or one with no .lng files also counts as failure.
    if (search == INVALID_HANDLE_VALUE) return {};
    bool ok = true;
    do {
        // The copy comes before `&& ok` so that one failed file doesn't skip the copies after it.
        ok = CopyFileA((source + "\\" + found.cFileName).c_str(),
                       (std::string("C:\\Kestrove\\lang\\") + found.cFileName).c_str(), FALSE) &&
             ok;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ok ? "C:\\Kestrove\\lang" : "";
}

std::string InstallProgram() {
    const char* unixPath = std::getenv("KESTROVE_EXE");
    if (unixPath == nullptr) return {};
    const std::string source = WindowsPath(unixPath);
    CreateDirectoryA("C:\\Kestrove", nullptr);
    const std::string target = "C:\\Kestrove\\Kestrove.exe";
    // FALSE lets the copy overwrite one already there.
    if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) return {};
    return target;
}

std::wstring InstallProgramIn(const std::wstring& folder) {
    const char* unixPath = std::getenv("KESTROVE_EXE");
    if (unixPath == nullptr) return {};
    const std::string source = WindowsPath(unixPath);
    std::wstring wideSource(source.begin(), source.end());  // a Unix path in ASCII
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring target = folder + L"\\Kestrove.exe";
    if (!CopyFileW(wideSource.c_str(), target.c_str(), FALSE)) return {};
    return target;
}

}  // namespace kestrove::e2e

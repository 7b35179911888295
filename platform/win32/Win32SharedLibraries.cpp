#include "platform/win32/Win32SharedLibraries.h"

#include <windows.h>

namespace kestrove::platform {

LoadResult Win32SharedLibraries::Load(const std::string& path, ScopedLibrary& library) {
    library.Unload();
    // Only a full path is ever loaded, so the search order (the program's folder, the current
    // folder) can never put a planted file in its place.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        const DWORD error = GetLastError();
        return error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ||
                       error == ERROR_PATH_NOT_FOUND
                   ? LoadResult::NotFound
                   : LoadResult::Failed;
    }
    library = ScopedLibrary(*this, reinterpret_cast<LibraryHandle>(module));
    return LoadResult::Loaded;
}

ExportedFunction Win32SharedLibraries::FindExport(LibraryHandle handle, const std::string& name) {
    // Through void (*)() so the cast from FARPROC says what it is.
    return reinterpret_cast<ExportedFunction>(reinterpret_cast<void (*)()>(
        GetProcAddress(reinterpret_cast<HMODULE>(handle), name.c_str())));
}

void Win32SharedLibraries::Unload(LibraryHandle handle) {
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
}

}  // namespace kestrove::platform

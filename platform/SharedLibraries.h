#pragma once
// Loading a shared library at run time (LoadLibraryExA, GetProcAddress, FreeLibrary on Windows;
// dlopen, dlsym, dlclose natively). A loaded library unloads itself when its ScopedLibrary
// ends, unless it was deliberately left loaded for the rest of the process.

#include <cstdint>
#include <string>

#include "common/OwnedHandle.h"

namespace kestrove::platform {

using LibraryHandle = std::uintptr_t;
// Any exported function; callers cast it to the type they know it has.
using ExportedFunction = void (*)();

class SharedLibraries;

// Unloads a library through the loader that loaded it.
struct UnloadLibrary {
    void operator()(SharedLibraries& libraries, LibraryHandle handle) const;
};

// A loaded library, unloaded when this ends unless it was left loaded.
class ScopedLibrary : public common::OwnedHandle<SharedLibraries, LibraryHandle, UnloadLibrary> {
  public:
    using OwnedHandle::OwnedHandle;

    bool IsLoaded() const { return Holds(); }
    // The export of that name, or null when the library has none (or none is loaded).
    ExportedFunction Find(const std::string& name) const;
    void Unload() { Reset(); }
    // Keeps the library loaded until the process ends; this object forgets it.
    void LeaveLoaded() { Forget(); }
};

enum class LoadResult {
    Loaded,
    NotFound,  // no such file
    Failed,    // the file is there but would not load
};

class SharedLibraries {
  public:
    virtual ~SharedLibraries() = default;
    // Loads the library at `path`, a full path: never a bare name for the search order to
    // resolve. `library` is replaced (the one it held is unloaded first).
    virtual LoadResult Load(const std::string& path, ScopedLibrary& library) = 0;

  protected:
    friend class ScopedLibrary;
    friend struct UnloadLibrary;
    virtual ExportedFunction FindExport(LibraryHandle handle, const std::string& name) = 0;
    virtual void Unload(LibraryHandle handle) = 0;
};

inline void UnloadLibrary::operator()(SharedLibraries& libraries, LibraryHandle handle) const {
    libraries.Unload(handle);
}

inline ExportedFunction ScopedLibrary::Find(const std::string& name) const {
    return IsLoaded() ? OwnerOf()->FindExport(Get(), name) : nullptr;
}

}  // namespace kestrove::platform

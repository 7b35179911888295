#pragma once
// Loading a shared library at run time (LoadLibraryA, GetProcAddress, FreeLibrary on Windows;
// dlopen, dlsym, dlclose natively). A loaded library unloads itself when its ScopedLibrary
// ends, unless it was deliberately left loaded for the rest of the process.

#include <cstdint>
#include <string>
#include <utility>

namespace kestrove::platform {

using LibraryHandle = std::uintptr_t;
// Any exported function; callers cast it to the type they know it has.
using ExportedFunction = void (*)();

class SharedLibraries;

class ScopedLibrary {
  public:
    ScopedLibrary() = default;
    ScopedLibrary(SharedLibraries& owner, LibraryHandle handle) : owner(&owner), handle(handle) {}
    ~ScopedLibrary() { Unload(); }
    ScopedLibrary(ScopedLibrary&& other) noexcept
        : owner(std::exchange(other.owner, nullptr)), handle(std::exchange(other.handle, 0)) {}
    ScopedLibrary& operator=(ScopedLibrary&& other) noexcept;
    ScopedLibrary(const ScopedLibrary&) = delete;
    ScopedLibrary& operator=(const ScopedLibrary&) = delete;

    bool IsLoaded() const { return owner != nullptr; }
    // The export of that name, or null when the library has none (or none is loaded).
    ExportedFunction Find(const std::string& name) const;
    void Unload();
    // Keeps the library loaded until the process ends; this object forgets it.
    void LeaveLoaded() {
        owner = nullptr;
        handle = 0;
    }

  private:
    SharedLibraries* owner = nullptr;
    LibraryHandle handle = 0;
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
    virtual ExportedFunction FindExport(LibraryHandle handle, const std::string& name) = 0;
    virtual void Unload(LibraryHandle handle) = 0;
};

inline ScopedLibrary& ScopedLibrary::operator=(ScopedLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        owner = std::exchange(other.owner, nullptr);
        handle = std::exchange(other.handle, 0);
    }
    return *this;
}

inline ExportedFunction ScopedLibrary::Find(const std::string& name) const {
    return owner != nullptr ? owner->FindExport(handle, name) : nullptr;
}

inline void ScopedLibrary::Unload() {
    if (owner != nullptr) std::exchange(owner, nullptr)->Unload(std::exchange(handle, 0));
}

}  // namespace kestrove::platform

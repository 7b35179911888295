#include "platform/posix/DlopenLibraries.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>

namespace kestrove::platform {

LoadResult DlopenLibraries::Load(const std::string& path, ScopedLibrary& library) {
    library.Unload();
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    // A name without a slash would go through the library search path; only full paths load.
    if (native.find('/') == std::string::npos) return LoadResult::NotFound;
    struct stat info {};
    if (stat(native.c_str(), &info) != 0) return LoadResult::NotFound;
    // RTLD_LOCAL: two modules loaded side by side never resolve each other's symbols.
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return LoadResult::Failed;
    library = ScopedLibrary(*this, reinterpret_cast<LibraryHandle>(handle));
    return LoadResult::Loaded;
}

ExportedFunction DlopenLibraries::FindExport(LibraryHandle handle, const std::string& name) {
    return reinterpret_cast<ExportedFunction>(dlsym(reinterpret_cast<void*>(handle), name.c_str()));
}

void DlopenLibraries::Unload(LibraryHandle handle) { dlclose(reinterpret_cast<void*>(handle)); }

}  // namespace kestrove::platform

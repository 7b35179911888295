#pragma once
// Shared libraries through LoadLibraryExA (by full path only), GetProcAddress and FreeLibrary.

#include "platform/SharedLibraries.h"

namespace kestrove::platform {

class Win32SharedLibraries final : public SharedLibraries {
  public:
    LoadResult Load(const std::string& path, ScopedLibrary& library) override;

  protected:
    ExportedFunction FindExport(LibraryHandle handle, const std::string& name) override;
    void Unload(LibraryHandle handle) override;
};

}  // namespace kestrove::platform

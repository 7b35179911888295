#pragma once
// Shared libraries through dlopen, dlsym and dlclose, so that native tests bind real PKCS#11
// modules (our simulator, SoftHSM2) through the same code the program runs. Paths come in
// the tool's Windows form; backslashes are taken as folder separators.

#include "platform/SharedLibraries.h"

namespace kestrove::platform {

class DlopenLibraries final : public SharedLibraries {
  public:
    LoadResult Load(const std::string& path, ScopedLibrary& library) override;

  protected:
    ExportedFunction FindExport(LibraryHandle handle, const std::string& name) override;
    void Unload(LibraryHandle handle) override;
};

}  // namespace kestrove::platform

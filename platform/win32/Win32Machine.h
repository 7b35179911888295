#pragma once
// The one real machine of the process: it owns the Win32 implementations of every platform
// interface. The entry point makes one and hands out its view (see platform/Machine.h).

#include "platform/Machine.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Session.h"
#include "platform/win32/Win32SharedLibraries.h"
#include "platform/win32/Win32WindowTree.h"

namespace kestrove::platform {

class Win32Machine {
  public:
    Machine View() { return Machine{session, registry, files, processes, windows, libraries}; }

  private:
    Win32Session session;
    Win32Registry registry;
    Win32FileSystem files;
    Win32Processes processes;
    Win32WindowTree windows;
    Win32SharedLibraries libraries;
};

}  // namespace kestrove::platform

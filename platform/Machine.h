#pragma once
// Everything through which the tool reaches the machine, built in one place.
//
// The program's entry point owns the Win32 implementations (platform/win32/Win32Machine.h)
// and hands this view of them to whatever needs the machine: start-up, the main dialog and,
// through it, the operations. No part of the logic fetches an implementation of its own, so
// there is one way to substitute them: native tests build the same view from the fakes in
// tests/fakes/ and pass it in. The string catalogue is built beside it by the entry point and
// handed down the same way; there is no process-wide object.

#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/Session.h"
#include "platform/SharedLibraries.h"
#include "platform/WindowTree.h"

namespace kestrove::platform {

struct Machine {
    Session& session;
    Registry& registry;
    FileSystem& files;
    Processes& processes;
    WindowTree& windows;
    SharedLibraries& libraries;
};

}  // namespace kestrove::platform

#pragma once
// The run-time binding to the vendor's PKCS#11 module: loaded on the first initialisation
// request, kept until Exit finalises and unloads it.

#include <string>
#include <vector>

#include "i18n/StringCatalog.h"
#include "platform/FileSystem.h"
#include "platform/SharedLibraries.h"
#include "token/Cryptoki.h"
#include "token/TokenPrompts.h"

namespace kestrove::token {

inline constexpr char kModuleFileName[] = "tarnp11v211.dll";

// How binding the module ended; a caller that shows messages shows 10001, 10002 or 10003 for
// the three failures.
enum class BindResult {
    Ready,
    Missing,           // no module file to load, or one that does not load
    NoFunctionList,    // an export or a list missing, or a list without the entries we call
    InitializeFailed,  // C_Initialize refused
};

class TokenModule {
  public:
    TokenModule(platform::SharedLibraries& libraries, platform::FileSystem& files);
    // A module that is ready stays loaded and initialised until the process ends: only Exit
    // finalises it. One that never became ready is unloaded.
    ~TokenModule();
    TokenModule(const TokenModule&) = delete;
    TokenModule& operator=(const TokenModule&) = delete;

    // True when the binding is ready; after showing its failure (10001, 10002, 10003, in
    // `texts`' language) false. Once ready it returns true at once and calls nothing.
    bool Bind(TokenPrompts& prompts, const i18n::StringCatalog& texts);
    // The same binding, for a caller without a screen: says how it ended and shows nothing.
    BindResult Load();
    // C_Finalize and unload, only when ready; shows nothing.
    void Release();

    bool Ready() const { return ready; }
    CK_FUNCTION_LIST* Standard() const { return standard; }
    // The vendor's ExtInitToken, null until ready.
    ExtInitTokenFunction ExtInitToken() const;

  private:
    platform::SharedLibraries& libraries;
    platform::FileSystem& files;
    platform::ScopedLibrary library;
    CK_FUNCTION_LIST* standard = nullptr;
    void* extension = nullptr;
    bool ready = false;
};

// The module's full path in the system directory, where the runtime installs it and the
// status check looks for it; nothing when the directory is unknown or the path too long.
std::optional<std::string> ModulePath(platform::FileSystem& files);

}  // namespace kestrove::token

#pragma once
// kestrove-check: the status check and the repair of the main dialog for a console, a remote
// shell or a fleet script. The same CheckStatus and RepairRuntime run on the same machine
// interfaces; what the log pane would show is written to standard output as it is appended,
// in the catalogue's language and the ANSI code page, or, with --json, one JSON object in
// English (console/CheckJson.h). The exit status says what was found. With --token the token
// is read too (console/TokenCheck.h) and reported after the runtime; it never changes the exit
// status, which stays the runtime's.

#include <string>
#include <string_view>
#include <vector>

#include "console/CheckJson.h"
#include "i18n/StringCatalog.h"
#include "platform/Session.h"
#include "platform/SharedLibraries.h"
#include "runtime/RuntimeMachine.h"
#include "token/CertificateDecoder.h"

namespace kestrove::console {

inline constexpr int kExitHealthy = 0;
inline constexpr int kExitNeedsRepair = 1;
inline constexpr int kExitCheckFailed = 2;
inline constexpr int kExitNotAdministrator = 3;
inline constexpr int kExitUsage = 64;  // EX_USAGE, as the BSD tools have it

// Standard output and standard error, and the one conversion the JSON needs.
class Console {
  public:
    virtual ~Console() = default;
    // Writes report text in the ANSI code page (the catalogue's texts) to standard output.
    virtual void Out(std::string_view ansi) = 0;
    // Writes report text in UTF-8 (a certificate's names) to standard output, as part of the
    // same report: redirected, in the ANSI code page like the rest of it.
    virtual void OutUtf8(std::string_view utf8) = 0;
    // Writes the JSON object, UTF-8, to standard output; redirected, as the UTF-8 it is.
    virtual void OutJson(std::string_view utf8) = 0;
    // Writes one message line (no line end included) to standard error.
    virtual void Error(std::string_view line) = 0;
    virtual std::string Utf8FromAnsi(std::string_view ansi) = 0;
};

struct CheckOptions {
    bool json = false;
    bool repair = false;
    bool token = false;
    bool help = false;
    bool version = false;
};

// What --token reads the token with: the loader for the vendor's module (found in the system
// directory of the machine's files), the certificate decoder, and when the check runs, from
// which the certificates' days left are counted.
struct TokenAccess {
    platform::SharedLibraries& libraries;
    const token::CertificateDecoder& decoder;
    token::UtcTime now;
};

// The options in `arguments` (without the program's name), or the one-line complaint about
// the first argument that is not one.
struct ParsedArguments {
    CheckOptions options;
    std::string error;  // empty when the arguments are fine
};
ParsedArguments ParseCheckArguments(const std::vector<std::string>& arguments);

// Runs kestrove-check with `arguments` and returns its exit status. Never starts another
// process for itself: without administrator rights a needed repair is refused, not elevated;
// reading the token needs no rights at all. The language is chosen into `catalog` as start-up
// chooses it.
int RunCheckCommand(const std::vector<std::string>& arguments, platform::Session& session,
                    const runtime::RuntimeMachine& machine, const TokenAccess& token,
                    i18n::StringCatalog& catalog, Console& console);

}  // namespace kestrove::console

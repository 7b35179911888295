#include "console/CheckCommand.h"

#include <optional>

#include "app/ToolApp.h"
#include "console/TokenCheck.h"
#include "console/TokenReport.h"
#include "runtime/CheckStatus.h"
#include "runtime/RepairRuntime.h"

#ifndef KESTROVE_VERSION
#error "the build names the version (KESTROVE_VERSION)"
#endif

namespace kestrove::console {

namespace {

constexpr char kName[] = "kestrove-check";

constexpr char kHelp[] =
    "usage: kestrove-check [--json] [--repair] [--token]\r\n"
    "       kestrove-check --help | --version\r\n"
    "\r\n"
    "Checks the USBKey runtime as Kestrove does and prints the same report, in the\r\n"
    "language Kestrove would speak (the files in lang\\ beside the program).\r\n"
    "\r\n"
    "  --json     print one JSON object, in English, instead of the report\r\n"
    "  --repair   after the check, repair what it found (needs administrator rights)\r\n"
    "  --token    then read the connected tokens and their certificates too (no PIN\r\n"
    "             and no administrator rights needed); the exit status stays the\r\n"
    "             runtime's\r\n"
    "  --help     print this help\r\n"
    "  --version  print the version\r\n"
    "\r\n"
    "Exit status: 0 healthy (or repaired), 1 needs repair (or the repair left something\r\n"
    "wrong), 2 the check failed, 3 the repair needs administrator rights this process\r\n"
    "lacks (nothing was changed), 64 a wrong argument.\r\n";

// An argument echoed in a message: a control byte could move the cursor or clear the
// terminal of whoever reads it, and a long one would not leave one line.
std::string Printable(std::string_view argument) {
    constexpr std::size_t kShown = 40;
    std::string shown;
    for (const char c : argument.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    return argument.size() > kShown ? shown + "..." : shown;
}

// The log pane on a console: each text as it is appended.
class ConsoleLog final : public runtime::LogView {
  public:
    // Without a console the texts go nowhere (the JSON report has its own).
    explicit ConsoleLog(Console* console) : console(console) {}
    void AppendLog(std::string text) override {
        if (console == nullptr || text.empty()) return;
        console->Out(text);
        wrote = true;
        endedLine = text.back() == '\n';
    }
    // What is printed cannot be taken back: the repair's report starts after a blank line
    // instead of in an emptied pane.
    void ClearLog() override {
        if (console != nullptr && wrote) console->Out("\r\n");
    }
    void SetProgress(int) override {}

    // Ends what was printed with a blank line, so that the next section stands apart; a report
    // that ended in the middle of its line ("Check status failed!") ends it first.
    void EndSection() {
        if (console == nullptr || !wrote) return;
        console->Out(endedLine ? "\r\n" : "\r\n\r\n");
    }

  private:
    Console* console;
    bool wrote = false;
    bool endedLine = false;
};

}  // namespace

ParsedArguments ParseCheckArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    for (const std::string& argument : arguments) {
        CheckOptions& o = parsed.options;
        if (argument == "--json") {
            o.json = true;
        } else if (argument == "--repair") {
            o.repair = true;
        } else if (argument == "--token") {
            o.token = true;
        } else if (argument == "--help" || argument == "-h" || argument == "/?") {
            o.help = true;
        } else if (argument == "--version") {
            o.version = true;
        } else {
            parsed.error = std::string(kName) + ": unknown argument \"" + Printable(argument) +
                           "\"; try " + kName + " --help";
            break;
        }
    }
    return parsed;
}

int RunCheckCommand(const std::vector<std::string>& arguments, platform::Session& session,
                    const runtime::RuntimeMachine& machine, const TokenAccess& token,
                    i18n::StringCatalog& catalog, Console& console) {
    const ParsedArguments parsed = ParseCheckArguments(arguments);
    if (!parsed.error.empty()) {
        console.Error(parsed.error);
        return kExitUsage;
    }
    const CheckOptions& options = parsed.options;
    if (options.help) {
        console.Out(kHelp);
        return kExitHealthy;
    }
    if (options.version) {
        console.Out(std::string(kName) + " " + KESTROVE_VERSION + "\r\n");
        return kExitHealthy;
    }

    app::SelectLanguage(session, machine.registry, catalog);

    ConsoleLog log(options.json ? nullptr : &console);
    const runtime::RuntimeState checked = runtime::CheckStatus(machine, catalog, log);
    const runtime::HealthFlags flags = checked.Flags();

    int status = !checked.findings.completed ? kExitCheckFailed
                 : flags.NeedsRepair()       ? kExitNeedsRepair
                                             : kExitHealthy;
    std::optional<runtime::RepairOutcome> repair;
    if (options.repair && status == kExitNeedsRepair) {
        // Only the registry writes need the rights; naming missing files does not.
        const bool writes = flags.cspFaulty || flags.daemonFaulty;
        if (writes && app::LacksAdministratorRights(session)) {
            console.Error(std::string(kName) +
                          ": --repair needs administrator rights; run it from an elevated "
                          "prompt. Nothing was changed.");
            status = kExitNotAdministrator;
        } else {
            repair = runtime::RepairRuntime(checked, flags, machine, catalog, log);
            const bool leftWrong = flags.filesMissing ||
                                   repair->csp == runtime::RepairStep::Failed ||
                                   repair->daemon == runtime::RepairStep::Failed;
            status = leftWrong ? kExitNeedsRepair : kExitHealthy;
        }
    }
    // The token is read after any repair, and says nothing about the runtime's health: what
    // it finds never changes the status.
    std::optional<TokenCheck> tokenCheck;
    if (options.token) {
        tokenCheck = CheckToken(token.libraries, machine.files, token.decoder, token.now);
    }
    if (options.json) {
        console.OutJson(CheckJson(checked, repair, tokenCheck, [&console](std::string_view ansi) {
            return console.Utf8FromAnsi(ansi);
        }));
    } else if (tokenCheck) {
        log.EndSection();
        for (const ReportPiece& piece : TokenReport(*tokenCheck, catalog)) {
            if (piece.encoding == TextEncoding::Utf8) {
                console.OutUtf8(piece.text);
            } else {
                console.Out(piece.text);
            }
        }
    }
    return status;
}

}  // namespace kestrove::console

/*
 * Assembles the check's JSON report by hand. Each helper returns one finished fragment, and
 * CheckJson joins these fragments as fields of one object indented two spaces. Path and file texts
 * pass through the caller's toUtf8 before JsonString quotes them, and a path that is not whole and
 * absolute becomes null. Sections the check never reached, and a repair that did not run, are
 * written as null, while an unread token leaves its field out.
 */
#include "console/CheckJson.h"

#include <cstdio>
#include <vector>

#include "common/Path.h"
#include "console/TokenJson.h"

namespace kestrove::console {

namespace {

using runtime::RepairStep;

// A path as a script can use it, or null. The check looks where the runtime's own tools would,
// so an unreadable "ProgramFilesDir" leaves it a runtime folder read against the current drive
// (\tarn_corvane at its root). Such a path names another place for every process that reads
// it, so here it is as unknown as one that does not fit.
std::string PathString(const std::optional<std::string>& ansi, const ToUtf8& toUtf8) {
    // "C:\Windows" becomes a quoted string with its backslash doubled, while "C:x" or a missing
    // value gives the bare word null; the conversion then never runs.
    return ansi && common::IsWholeAbsolutePath(*ansi) ? JsonString(toUtf8(*ansi)) : "null";
}

std::string Bool(bool value) { return value ? "true" : "false"; }

// ["a", "b"] of the names whose flag is set, in the order given.
std::string Reasons(std::initializer_list<std::pair<bool, const char*>> flags) {
    std::string list;
    for (const auto& [set, name] : flags) {
        if (!set) continue;
        // A separator goes before every name but the first: flags true "a", false "b", true "c"
        // give ["a", "c"], and no set flag gives [].
        list += (list.empty() ? "" : ", ") + JsonString(name);
    }
    return "[" + list + "]";
}

std::string CspObject(const runtime::CspFindings& csp) {
    // The reasons keep this fixed order, so the same findings always give the same list.
    return "{\"ok\": " + Bool(!csp.Any()) + ", \"reasons\": " +
           Reasons({{csp.keyAbsent, "key-absent"},
                    {csp.keyUnreadable, "key-unreadable"},
                    {csp.imagePathUnreadable, "image-path-unreadable"},
                    {csp.imagePathEmpty, "image-path-empty"},
                    {csp.imagePathOtherModule, "image-path-other-module"},
                    {csp.signatureUnreadable, "signature-unreadable"},
                    {csp.signatureDiffers, "signature-differs"}}) +
           "}";
}

std::string DaemonObject(const runtime::RuntimeState& state, const ToUtf8& toUtf8) {
    const runtime::DaemonFindings& daemon = state.findings.daemon;
    // Without a process list nobody knows whether it runs.
    const std::string running = daemon.processListFailed ? "null" : Bool(state.daemonRunning);
    return "{\"ok\": " + Bool(!daemon.Any()) +
           ", \"path\": " + PathString(state.daemonPath, toUtf8) + ", \"running\": " + running +
           ", \"reasons\": " +
           Reasons({{daemon.runKeyUnreadable, "run-key-unreadable"},
                    {daemon.runValueUnreadable, "run-value-unreadable"},
                    {daemon.runValueDiffers, "run-value-differs"},
                    {daemon.processListFailed, "process-list-failed"},
                    {daemon.notRunning, "not-running"}}) +
           "}";
}

std::string FileObject(const runtime::RuntimeState& state, const runtime::RuntimeFile& file,
                       const ToUtf8& toUtf8) {
    const bool inSystem = file.location == runtime::FileLocation::InSystemFolder;
    // Files not in the system folder are looked up in the runtime folder. An unknown folder, or a
    // join longer than the path buffer, makes "path" null, while "found" still reports what the
    // check saw.
    const auto& folder = inSystem ? state.systemFolder : state.runtimeFolder;
    return "{\"name\": " + JsonString(toUtf8(file.name)) + ", \"folder\": \"" +
           (inSystem ? "system" : "runtime") +
           "\", \"path\": " + PathString(common::JoinPath(folder, file.name), toUtf8) +
           ", \"found\": " + Bool(file.present) + "}";
}

// NotNeeded breaks out to the shared return below, which also catches a value outside the
// enumeration, so every path returns a name.
const char* StepName(RepairStep step) {
    switch (step) {
        case RepairStep::Succeeded:
            return "repaired";
        case RepairStep::Failed:
            return "failed";
        case RepairStep::NotNeeded:
            break;
    }
    return "not-needed";
}

const char* StartName(runtime::DaemonStart start) {
    switch (start) {
        case runtime::DaemonStart::Started:
            return "started";
        case runtime::DaemonStart::Failed:
            return "failed";
        case runtime::DaemonStart::Refused:
            return "refused";
        case runtime::DaemonStart::NotNeeded:
            break;
    }
    return "not-needed";
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string CheckJson(const runtime::RuntimeState& state,
                      const std::optional<runtime::RepairOutcome>& repair,
                      const std::optional<TokenCheck>& token, const ToUtf8& toUtf8) {
    const bool completed = state.findings.completed;
    // An incomplete check wins over any finding, matching the order the command's exit status
    // uses.
    const char* verdict = !completed                    ? "check-failed"
                          : state.Flags().NeedsRepair() ? "needs-repair"
                                                        : "healthy";
    // These four fields are written whether or not the check completed.
    std::vector<std::string> fields = {
        "\"format\": " + std::to_string(kJsonFormat),
        "\"verdict\": \"" + std::string(verdict) + "\"",
        "\"systemFolder\": " + PathString(state.systemFolder, toUtf8),
        "\"runtimeFolder\": " + PathString(state.runtimeFolder, toUtf8),
    };
    if (completed) {
        std::string files = "\"files\": [";
        for (std::size_t i = 0; i < state.files.size(); ++i) {
            // Each file object goes on its own line, indented four spaces. With no files, the list
            // is "[" followed by a line end and "  ]".
            files +=
                (i == 0 ? "\r\n    " : ",\r\n    ") + FileObject(state, state.files[i], toUtf8);
        }
        fields.push_back(files + "\r\n  ]");
        fields.push_back("\"csp\": " + CspObject(state.findings.csp));
        fields.push_back("\"daemon\": " + DaemonObject(state, toUtf8));
    } else {
        // What the check never looked at is unknown, not fine.
        fields.insert(fields.end(), {"\"files\": null", "\"csp\": null", "\"daemon\": null"});
    }
    // This field is always present. It is null when no repair ran, whereas a repair that ran
    // reports each step, "not-needed" included.
    fields.push_back("\"repair\": " +
                     (repair
                          ? "{\"csp\": \"" + std::string(StepName(repair->csp)) +
                                "\", \"daemon\": \"" + StepName(repair->daemon) +
                                "\", \"daemonStart\": \"" + StartName(repair->daemonStart) + "\"}"
                          : std::string("null")));
    // Unlike the repair, an unread token leaves its field out entirely rather than writing null.
    if (token) fields.push_back("\"token\": " + TokenJson(*token));
    std::string object = "{";
    // Fields are joined by a comma, CR LF and two spaces, so "format" and "verdict" always open
    // the object.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        object += (i == 0 ? "\r\n  " : ",\r\n  ") + fields[i];
    }
    return object + "\r\n}\r\n";
}

}  // namespace kestrove::console

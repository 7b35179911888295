#include "runtime/RepairRuntime.h"

#include <vector>

#include "common/Path.h"
#include "i18n/FormatText.h"
#include "i18n/StringCatalog.h"
#include "runtime/CspSignature.h"
#include "runtime/ResultText.h"

namespace kestrove::runtime {

namespace {

using platform::RegistryAccess;
using platform::ScopedKey;
constexpr platform::RegistryResult kOk = platform::RegistryResult::Ok;

RepairStep AppendResult(LogView& log, bool failed) {
    log.AppendLog(ResultText(failed));
    log.AppendLog("\r\n");
    return failed ? RepairStep::Failed : RepairStep::Succeeded;
}

void ReportMissingFiles(const RuntimeState& state, LogView& log) {
    for (const RuntimeFile& file : state.files) {
        if (file.present) continue;
        log.AppendLog(i18n::SubstituteText(i18n::GetString(text::FileMissing), file.name));
        log.AppendLog("\r\n");
    }
    log.AppendLog(i18n::GetString(text::ReinstallRuntime));
    log.AppendLog("\r\n");
}

// True when every step succeeded.
bool RepairCsp(const RuntimeState& state, platform::Registry& registry) {
    bool ok = true;
    ScopedKey key;
    // Made sure of first, and closed, so that the writes below open it afresh.
    if (registry.OpenKey(kCspKey, RegistryAccess::All, key) != kOk &&
        registry.CreateKey(kCspKey, key) != kOk) {
        ok = false;
    }
    key.Close();

    if (registry.OpenKey(kCspKey, RegistryAccess::All, key) != kOk) return false;
    // Never register a cut-off module path: with no whole path the value is left alone and
    // the section fails.
    const std::optional<std::string> imagePath = JoinPath(state.systemFolder, kCspModule);
    if (!imagePath || registry.SetValue(key, kImagePathValue, platform::kRegSz,
                                        platform::RegistryStringData(*imagePath)) != kOk) {
        ok = false;
    }
    const std::vector<std::uint8_t> signature(CspSignature.begin(), CspSignature.end());
    if (registry.SetValue(key, kSignatureValue, platform::kRegBinary, signature) != kOk) ok = false;
    const std::vector<std::uint8_t> type = {1, 0, 0, 0};
    if (registry.SetValue(key, kTypeValue, platform::kRegDword, type) != kOk) ok = false;
    return ok;
}

bool RegisterDaemon(const std::string& daemonPath, platform::Registry& registry) {
    ScopedKey key;
    if (registry.OpenKey(kRunKey, RegistryAccess::All, key) != kOk) return false;
    return registry.SetValue(key, kDaemonValue, platform::kRegSz,
                             platform::RegistryStringData(daemonPath)) == kOk;
}

}  // namespace

RepairOutcome RepairRuntime(RuntimeState& state, const RuntimeMachine& machine, LogView& log) {
    HealthFlags& flags = state.flags;
    RepairOutcome outcome;
    log.SetProgress(1);
    log.ClearLog();

    if (flags.filesMissing) ReportMissingFiles(state, log);
    log.SetProgress(30);

    if (flags.cspFaulty) {
        log.AppendLog(i18n::SubstituteText(i18n::GetString(text::RepairItem), "CSP"));
        outcome.csp = AppendResult(log, !RepairCsp(state, machine.registry));
        flags.cspFaulty = false;
    }
    log.SetProgress(60);

    if (flags.daemonFaulty) {
        log.AppendLog(i18n::GetString(text::RepairDaemon));
        // The repair runs elevated and the Run value starts the daemon at every logon, so it
        // registers and starts only a path that names one place wherever it is started from.
        // A cut-off path, or one read against the current drive (what an unreadable
        // "ProgramFilesDir" leaves), could name a program any user put there.
        const std::optional<std::string>& daemonPath = state.daemonPath;
        const bool trusted = daemonPath && common::IsWholeAbsolutePath(*daemonPath);
        if (trusted && !flags.daemonRunning) machine.processes.Start(*daemonPath);
        log.SetProgress(80);
        outcome.daemon =
            AppendResult(log, !trusted || !RegisterDaemon(*daemonPath, machine.registry));
        flags.daemonFaulty = false;
    }
    log.SetProgress(100);
    return outcome;
}

}  // namespace kestrove::runtime

#include "runtime/RepairRuntime.h"

#include <vector>

#include "common/Path.h"
#include "i18n/FormatText.h"
#include "runtime/CspSignature.h"
#include "runtime/ResultText.h"

namespace kestrove::runtime {

namespace {

using platform::RegistryAccess;
using platform::ScopedKey;
constexpr platform::RegistryResult kOk = platform::RegistryResult::Ok;

RepairStep AppendResult(const i18n::StringCatalog& texts, LogView& log, bool failed) {
    log.AppendLog(ResultText(texts, failed));
    log.AppendLog("\r\n");
    return failed ? RepairStep::Failed : RepairStep::Succeeded;
}

void ReportMissingFiles(const RuntimeState& state, const i18n::StringCatalog& texts, LogView& log) {
    for (const RuntimeFile& file : state.files) {
        if (file.present) continue;
        log.AppendLog(i18n::SubstituteText(texts.GetString(text::FileMissing), file.name));
        log.AppendLog("\r\n");
    }
    log.AppendLog(texts.GetString(text::ReinstallRuntime));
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
    const std::optional<std::string> imagePath = common::JoinPath(state.systemFolder, kCspModule);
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

RepairOutcome RepairRuntime(const RuntimeState& checked, const HealthFlags& needs,
                            const RuntimeMachine& machine, const i18n::StringCatalog& texts,
                            LogView& log) {
    RepairOutcome outcome;
    log.SetProgress(1);
    log.ClearLog();

    if (needs.filesMissing) ReportMissingFiles(checked, texts, log);
    log.SetProgress(30);

    if (needs.cspFaulty) {
        log.AppendLog(i18n::SubstituteText(texts.GetString(text::RepairItem), "CSP"));
        outcome.csp = AppendResult(texts, log, !RepairCsp(checked, machine.registry));
    }
    log.SetProgress(60);

    if (needs.daemonFaulty) {
        log.AppendLog(texts.GetString(text::RepairDaemon));
        // The repair runs elevated and the Run value starts the daemon at every logon, so it
        // registers and starts only a path that names one place wherever it is started from.
        // A cut-off path, or one read against the current drive (what an unreadable
        // "ProgramFilesDir" leaves), could name a program any user put there.
        const std::optional<std::string>& daemonPath = checked.daemonPath;
        const bool trusted = daemonPath && common::IsWholeAbsolutePath(*daemonPath);
        // The section's verdict is the registration's alone, as the log has always shown it;
        // whether the daemon started is told to callers that ask (the JSON report).
        if (!needs.daemonRunning) {
            outcome.daemonStart = !trusted                               ? DaemonStart::Refused
                                  : machine.processes.Start(*daemonPath) ? DaemonStart::Started
                                                                         : DaemonStart::Failed;
        }
        log.SetProgress(80);
        outcome.daemon =
            AppendResult(texts, log, !trusted || !RegisterDaemon(*daemonPath, machine.registry));
    }
    log.SetProgress(100);
    return outcome;
}

HealthFlags AfterRepair(HealthFlags needs) {
    needs.cspFaulty = false;
    needs.daemonFaulty = false;
    return needs;
}

}  // namespace kestrove::runtime

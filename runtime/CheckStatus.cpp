#include "runtime/CheckStatus.h"

#include <algorithm>
#include <vector>

#include "common/Path.h"
#include "i18n/StringCatalog.h"
#include "runtime/CspSignature.h"
#include "runtime/ResultText.h"

namespace kestrove::runtime {

namespace {

using platform::RegistryAccess;
using platform::RegistryResult;
using platform::ScopedKey;

bool CheckFiles(RuntimeState& state, platform::FileSystem& files) {
    bool missing = false;
    for (RuntimeFile& file : state.files) {
        const auto& folder = file.location == FileLocation::InSystemFolder ? state.systemFolder
                                                                           : state.runtimeFolder;
        // A path that does not fit cannot be looked at, so the file counts as not found.
        const std::optional<std::string> path = JoinPath(folder, file.name);
        if (!path || !files.PathExists(*path)) {
            file.present = false;
            missing = true;
        }
    }
    return missing;
}

bool ImagePathNamesCspModule(const std::string& imagePath) {
    return common::FileName(imagePath) == kCspModule;
}

// A stored signature is right when its bytes are the beginning of ours; anything longer than
// ours cannot be our signature.
bool SignatureMatches(const std::vector<std::uint8_t>& stored) {
    if (stored.size() > CspSignature.size()) return false;
    return std::equal(stored.begin(), stored.end(), CspSignature.begin());
}

CspFindings CheckCsp(platform::Registry& registry) {
    CspFindings found;
    ScopedKey key;
    const RegistryResult opened = registry.OpenKey(kCspKey, RegistryAccess::Query, key);
    if (opened != RegistryResult::Ok) {
        (opened == RegistryResult::NotFound ? found.keyAbsent : found.keyUnreadable) = true;
        return found;
    }
    const std::optional<std::string> imagePath =
        platform::ReadRegistryString(registry, key, kImagePathValue);
    if (!imagePath) {
        found.imagePathUnreadable = true;
    } else if (!ImagePathNamesCspModule(*imagePath)) {
        found.imagePathOtherModule = true;
    }

    platform::RegistryValue signature;
    if (registry.QueryValue(key, kSignatureValue, common::kMaxPath, signature) !=
        RegistryResult::Ok) {
        found.signatureUnreadable = true;
    } else if (!SignatureMatches(signature.data)) {
        found.signatureDiffers = true;
    }
    return found;
}

DaemonFindings CheckDaemon(RuntimeState& state, const RuntimeMachine& machine) {
    DaemonFindings found;
    ScopedKey key;
    if (machine.registry.OpenKey(kRunKey, RegistryAccess::Query, key) != RegistryResult::Ok) {
        found.runKeyUnreadable = true;
    } else {
        const std::optional<std::string> registered =
            platform::ReadRegistryString(machine.registry, key, kDaemonValue);
        // Without a whole daemon path there is nothing the registration could rightly equal.
        // Windows starts only string values at logon, so a value of another type that spells
        // the path registers nothing.
        if (!registered) {
            found.runValueUnreadable = true;
        } else if (!state.daemonPath || *registered != *state.daemonPath) {
            found.runValueDiffers = true;
        }
        key.Close();
    }

    std::vector<std::string> names;
    if (!machine.processes.ListExecutableNames(names)) {
        found.processListFailed = true;
        return found;
    }
    state.flags.daemonRunning =
        std::find(names.begin(), names.end(), kDaemonExecutable) != names.end();
    found.notRunning = !state.flags.daemonRunning;
    return found;
}

}  // namespace

void CheckStatus(RuntimeState& state, const RuntimeMachine& machine, LogView& log) {
    log.SetProgress(10);
    HealthFlags& flags = state.flags;
    flags.filesMissing = flags.cspFaulty = flags.daemonFaulty = false;
    state.findings = CheckFindings{};
    state.systemFolder = machine.files.SystemDirectory();
    state.runtimeFolder.reset();

    ScopedKey currentVersion;
    if (machine.registry.OpenKey(kCurrentVersionKey, RegistryAccess::Query, currentVersion) !=
        RegistryResult::Ok) {
        log.AppendLog(i18n::GetString(text::CheckFailed));
        return;
    }
    // An unreadable "ProgramFilesDir" leaves the folder at the drive's root, as the runtime's
    // own tools would see it. A value that is not a string names no folder and counts as
    // unreadable; its bytes read as text would put control bytes into every path.
    const std::string programFiles =
        platform::ReadRegistryString(machine.registry, currentVersion, kProgramFilesValue)
            .value_or("");
    state.runtimeFolder = FittingPath(programFiles + "\\" + kRuntimeFolderName);

    log.AppendLog(i18n::GetString(text::CheckFiles));
    flags.filesMissing = CheckFiles(state, machine.files);
    currentVersion.Close();
    log.AppendLog(ResultText(flags.filesMissing));
    log.AppendLog("\r\n");
    log.SetProgress(40);
    log.AppendLog("\r\n");

    log.AppendLog(i18n::GetString(text::CheckCsp));
    state.findings.csp = CheckCsp(machine.registry);
    flags.cspFaulty = state.findings.csp.Any();
    log.AppendLog(ResultText(flags.cspFaulty));
    log.AppendLog("\r\n");
    log.SetProgress(70);
    log.AppendLog("\r\n");

    log.AppendLog(i18n::GetString(text::CheckDaemon));
    state.daemonPath = JoinPath(state.runtimeFolder, kDaemonExecutable);
    state.findings.daemon = CheckDaemon(state, machine);
    flags.daemonFaulty = state.findings.daemon.Any();

    log.SetProgress(90);
    log.AppendLog(ResultText(flags.daemonFaulty));
    log.AppendLog("\r\n");
    log.AppendLog("\r\n");

    log.AppendLog(flags.NeedsRepair() ? i18n::GetString(text::CheckRepairNeeded)
                                      : i18n::GetString(text::CheckNoRepairNeeded));
    log.AppendLog("\r\n");
    state.findings.completed = true;
    log.SetProgress(100);
}

}  // namespace kestrove::runtime

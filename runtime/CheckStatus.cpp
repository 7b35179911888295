#include "runtime/CheckStatus.h"

#include <algorithm>
#include <vector>

#include "common/Path.h"
#include "runtime/CspSignature.h"
#include "runtime/ResultText.h"

namespace kestrove::runtime {

namespace {

using platform::RegistryAccess;
using platform::RegistryResult;
using platform::ScopedKey;

void CheckFiles(RuntimeState& state, platform::FileSystem& files) {
    for (RuntimeFile& file : state.files) {
        const auto& folder = file.location == FileLocation::InSystemFolder ? state.systemFolder
                                                                           : state.runtimeFolder;
        // A path that does not fit cannot be looked at, so the file counts as not found.
        const std::optional<std::string> path = common::JoinPath(folder, file.name);
        file.present = path && files.PathExists(*path);
    }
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
    } else if (imagePath->empty()) {
        // Told apart from another module's name: someone cleared the value, no other CSP
        // took the key over.
        found.imagePathEmpty = true;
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
    state.daemonRunning = std::find(names.begin(), names.end(), kDaemonExecutable) != names.end();
    found.notRunning = !state.daemonRunning;
    return found;
}

}  // namespace

HealthFlags RuntimeState::Flags() const {
    HealthFlags flags;
    flags.daemonRunning = daemonRunning;
    flags.filesMissing = std::any_of(files.begin(), files.end(),
                                     [](const RuntimeFile& file) { return !file.present; });
    flags.cspFaulty = findings.csp.Any();
    flags.daemonFaulty = findings.daemon.Any();
    return flags;
}

RuntimeState MeasureRuntime(const RuntimeMachine& machine) {
    RuntimeState state;
    state.systemFolder = machine.files.SystemDirectory();

    ScopedKey currentVersion;
    if (machine.registry.OpenKey(kCurrentVersionKey, RegistryAccess::Query, currentVersion) !=
        RegistryResult::Ok) {
        return state;
    }
    // An unreadable "ProgramFilesDir" leaves the folder at the drive's root, as the runtime's
    // own tools would see it. A value that is not a string names no folder and counts as
    // unreadable; its bytes read as text would put control bytes into every path.
    const std::string programFiles =
        platform::ReadRegistryString(machine.registry, currentVersion, kProgramFilesValue)
            .value_or("");
    currentVersion.Close();
    state.runtimeFolder = common::FittingPath(programFiles + "\\" + kRuntimeFolderName);

    CheckFiles(state, machine.files);
    state.findings.csp = CheckCsp(machine.registry);
    state.daemonPath = common::JoinPath(state.runtimeFolder, kDaemonExecutable);
    state.findings.daemon = CheckDaemon(state, machine);
    state.findings.completed = true;
    return state;
}

void ReportCheck(const RuntimeState& state, const i18n::StringCatalog& texts, LogView& log) {
    log.SetProgress(10);
    if (!state.findings.completed) {
        log.AppendLog(texts.GetString(text::CheckFailed));
        return;
    }
    const HealthFlags flags = state.Flags();
    // Each section: its heading, its verdict, an empty line; the bar moves on in between.
    const auto section = [&](const i18n::Text& heading, bool failed, int progressBefore,
                             int progressAfter) {
        log.AppendLog(texts.GetString(heading));
        if (progressBefore != 0) log.SetProgress(progressBefore);
        log.AppendLog(ResultText(texts, failed));
        log.AppendLog("\r\n");
        if (progressAfter != 0) log.SetProgress(progressAfter);
        log.AppendLog("\r\n");
    };
    section(text::CheckFiles, flags.filesMissing, 0, 40);
    section(text::CheckCsp, flags.cspFaulty, 0, 70);
    section(text::CheckDaemon, flags.daemonFaulty, 90, 0);

    log.AppendLog(
        texts.GetString(flags.NeedsRepair() ? text::CheckRepairNeeded : text::CheckNoRepairNeeded));
    log.AppendLog("\r\n");
    log.SetProgress(100);
}

RuntimeState CheckStatus(const RuntimeMachine& machine, const i18n::StringCatalog& texts,
                         LogView& log) {
    RuntimeState state = MeasureRuntime(machine);
    ReportCheck(state, texts, log);
    return state;
}

}  // namespace kestrove::runtime

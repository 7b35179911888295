#include "runtime/CheckStatus.h"

#include <algorithm>
#include <vector>

#include "i18n/StringCatalog.h"
#include "runtime/CspSignature.h"
#include "runtime/ResultText.h"

namespace kestrove::runtime {

namespace {

using platform::RegistryAccess;
using platform::RegistryKey;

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
    const std::size_t slash = imagePath.rfind('\\');
    const std::string last = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
    return last == kCspModule;
}

// A stored signature is right when its bytes are the beginning of ours; anything longer than
// ours cannot be our signature.
bool SignatureMatches(const std::vector<std::uint8_t>& stored) {
    if (stored.size() > CspSignature.size()) return false;
    return std::equal(stored.begin(), stored.end(), CspSignature.begin());
}

bool CheckCsp(platform::Registry& registry) {
    RegistryKey key = 0;
    if (registry.OpenKey(kCspKey, RegistryAccess::Query, key) != platform::kErrorSuccess) {
        return true;
    }
    bool faulty = false;
    const std::optional<std::string> imagePath =
        platform::ReadRegistryText(registry, key, kImagePathValue);
    if (!imagePath || !ImagePathNamesCspModule(*imagePath)) faulty = true;

    std::vector<std::uint8_t> signature;
    if (registry.QueryValue(key, kSignatureValue, platform::kRegistryReadSize, signature) !=
            platform::kErrorSuccess ||
        !SignatureMatches(signature)) {
        faulty = true;
    }
    registry.CloseKey(key);
    return faulty;
}

bool CheckDaemon(RuntimeState& state, const RuntimeMachine& machine) {
    bool faulty = false;
    RegistryKey key = 0;
    if (machine.registry.OpenKey(kRunKey, RegistryAccess::Query, key) != platform::kErrorSuccess) {
        faulty = true;
    } else {
        const std::optional<std::string> registered =
            platform::ReadRegistryText(machine.registry, key, kDaemonValue);
        // Without a whole daemon path there is nothing the registration could rightly equal.
        if (!registered || !state.daemonPath || *registered != *state.daemonPath) faulty = true;
        machine.registry.CloseKey(key);
    }

    std::vector<std::string> names;
    if (!machine.processes.ListExecutableNames(names)) return true;
    state.flags.daemonRunning =
        std::find(names.begin(), names.end(), kDaemonExecutable) != names.end();
    return faulty || !state.flags.daemonRunning;
}

}  // namespace

void CheckStatus(RuntimeState& state, const RuntimeMachine& machine, LogView& log) {
    log.SetProgress(10);
    HealthFlags& flags = state.flags;
    flags.filesMissing = flags.cspFaulty = flags.daemonFaulty = false;
    state.systemFolder = machine.files.SystemDirectory();
    state.runtimeFolder.reset();

    RegistryKey currentVersion = 0;
    if (machine.registry.OpenKey(kCurrentVersionKey, RegistryAccess::Query, currentVersion) !=
        platform::kErrorSuccess) {
        log.AppendLog(i18n::GetString(text::CheckFailed));
        return;
    }
    // An unreadable "ProgramFilesDir" leaves the folder at the drive's root, as the runtime's
    // own tools would see it.
    const std::string programFiles =
        platform::ReadRegistryText(machine.registry, currentVersion, kProgramFilesValue)
            .value_or("");
    state.runtimeFolder = FittingPath(programFiles + "\\" + kRuntimeFolderName);

    log.AppendLog(i18n::GetString(text::CheckFiles));
    flags.filesMissing = CheckFiles(state, machine.files);
    machine.registry.CloseKey(currentVersion);
    log.AppendLog(ResultText(flags.filesMissing));
    log.AppendLog("\r\n");
    log.SetProgress(40);
    log.AppendLog("\r\n");

    log.AppendLog(i18n::GetString(text::CheckCsp));
    flags.cspFaulty = CheckCsp(machine.registry);
    log.AppendLog(ResultText(flags.cspFaulty));
    log.AppendLog("\r\n");
    log.SetProgress(70);
    log.AppendLog("\r\n");

    log.AppendLog(i18n::GetString(text::CheckDaemon));
    state.daemonPath = JoinPath(state.runtimeFolder, kDaemonExecutable);
    flags.daemonFaulty = CheckDaemon(state, machine);

    log.SetProgress(90);
    log.AppendLog(ResultText(flags.daemonFaulty));
    log.AppendLog("\r\n");
    log.AppendLog("\r\n");

    log.AppendLog(flags.NeedsRepair() ? i18n::GetString(text::CheckRepairNeeded)
                                      : i18n::GetString(text::CheckNoRepairNeeded));
    log.AppendLog("\r\n");
    log.SetProgress(100);
}

}  // namespace kestrove::runtime

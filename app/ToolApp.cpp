#include "app/ToolApp.h"

#include "i18n/Atol.h"
#include "i18n/StringCatalog.h"
#include "platform/Registry.h"
#include "platform/Session.h"

namespace kestrove::app {

namespace {
constexpr std::uint32_t kPlatformWin32Nt = 2;
}

ToolApp::ToolApp(platform::Session& session, platform::Registry& registry, StartupShell& shell)
    : session(session), registry(registry), shell(shell) {}

bool ToolApp::InitInstance() {
    Run();
    return false;
}

bool ToolApp::IsVistaOrLater() {
    platform::OsVersion version;
    if (!session.GetVersion(version)) return false;
    return version.platformId == kPlatformWin32Nt && version.major >= 6;
}

std::int32_t ToolApp::QueryElevation(std::uint32_t* isElevated) {
    platform::TokenHandle token = 0;
    if (!session.OpenOwnToken(token)) return kEFail;
    std::uint32_t elevation = 0;
    const bool read = session.ReadTokenElevation(token, elevation);
    session.CloseToken(token);
    if (!read) return kEFail;
    if (isElevated != nullptr) *isElevated = elevation != 0 ? 1 : 0;
    return elevation != 0 ? kSOk : kSFalse;
}

bool ToolApp::RelaunchElevated(const std::string& file, const char* parameters) {
    return session.ShellExecuteRunas(file, parameters);
}

void ToolApp::SelectLanguage() {
    std::int32_t languageId = 0;
    platform::RegistryKey key = 0;
    if (registry.OpenKey(kLanguageKey, platform::RegistryAccess::Query, key) ==
        platform::kErrorSuccess) {
        // Read as text whatever its type; a value too large for the buffer counts as unset.
        if (const auto text = platform::ReadRegistryText(registry, key, kLanguageIdValue)) {
            languageId = i18n::Atol(*text);
        }
        registry.CloseKey(key);
    }
    if (languageId == 0) languageId = static_cast<std::int32_t>(session.UserDefaultLangId());

    i18n::StringCatalog& catalog = i18n::StringCatalog::Instance();
    catalog.SetLanguageId(languageId);
    catalog.SetBaseName("Kestrove");
    // A path we could not read in full is no folder at all: the catalogue then finds no
    // file and speaks its defaults.
    if (std::optional<std::string> exe = session.ExecutablePath()) {
        const std::size_t slash = exe->rfind('\\');
        std::string folder =
            slash == std::string::npos ? exe->substr(0, 1) : exe->substr(0, slash + 1);
        catalog.SetLanguageFolder(folder + "lang\\");
    }
}

StartupEnding ToolApp::Run() {
    if (IsVistaOrLater()) {
        std::uint32_t elevated = 0;
        const std::int32_t result = QueryElevation(&elevated);
        if (result >= 0 && elevated == 0) {
            // Never start a cut-off path: with no whole path we simply end.
            if (std::optional<std::string> exe = session.ExecutablePath()) {
                RelaunchElevated(*exe, nullptr);
            }
            return StartupEnding::RelaunchedElevated;
        }
    }

    SelectLanguage();

    const std::string failureText = i18n::GetString(text::CannotInitialize);
    activationMessage = session.RegisterMessage(kSingleInstanceName);
    if (activationMessage == 0) {
        shell.ShowError(failureText);
        return StartupEnding::RegistrationFailed;
    }

    if (session.CreateNamedMutex(kSingleInstanceName) == platform::MutexOutcome::AlreadyExists) {
        session.PostBroadcast(activationMessage, kActivationRequest, 0);
        return StartupEnding::SecondInstance;
    }

    shell.RunMainDialog(activationMessage);
    return StartupEnding::DialogClosed;
}

}  // namespace kestrove::app

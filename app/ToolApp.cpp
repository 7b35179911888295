#include "app/ToolApp.h"

#include "common/Atol.h"
#include "i18n/StringCatalog.h"
#include "platform/Registry.h"
#include "platform/Session.h"

namespace kestrove::app {

namespace {
constexpr std::uint32_t kPlatformWin32Nt = 2;

// The machine-wide "LanguageId" setting, read as text whatever its type; 0 when it is absent,
// unreadable or too large for the buffer.
std::int32_t LanguageSetting(platform::Registry& registry) {
    platform::ScopedKey key;
    if (registry.OpenKey(kLanguageKey, platform::RegistryAccess::Query, key) !=
        platform::RegistryResult::Ok) {
        return 0;
    }
    const std::optional<std::string> text =
        platform::ReadRegistryText(registry, key, kLanguageIdValue);
    return text ? common::Atol(*text) : 0;
}
}  // namespace

bool IsVistaOrLater(platform::Session& session) {
    platform::OsVersion version;
    if (!session.GetVersion(version)) return false;
    return version.platformId == kPlatformWin32Nt && version.major >= 6;
}

bool LacksAdministratorRights(platform::Session& session) {
    return IsVistaOrLater(session) && session.QueryElevation() == platform::Elevation::NotElevated;
}

void SelectLanguage(platform::Session& session, platform::Registry& registry,
                    i18n::StringCatalog& catalog) {
    std::int32_t languageId = LanguageSetting(registry);
    if (languageId == 0) languageId = static_cast<std::int32_t>(session.UserLanguage());
    // A path we could not read in full is no folder at all: the catalogue then keeps its
    // defaults. The wide-character path reaches a folder outside the ANSI code page, where the
    // ANSI one would name "?" instead.
    if (std::optional<std::string> exe = session.ExecutablePathUtf8()) {
        catalog.Load(i18n::LanguageFolderBeside(*exe), languageId);
    }
}

ToolApp::ToolApp(platform::Session& session, platform::Registry& registry,
                 i18n::StringCatalog& catalog, StartupShell& shell)
    : session(session), registry(registry), catalog(catalog), shell(shell) {}

StartupEnding ToolApp::Run() {
    if (LacksAdministratorRights(session)) {
        // Never start a cut-off path: with no whole path we simply end.
        if (std::optional<std::string> exe = session.ExecutablePath()) {
            // Whether the copy started is not ours to act on: a user who declined the prompt
            // chose to end, and a copy that started carries on alone.
            session.ShellExecuteRunas(*exe, nullptr);
        }
        return StartupEnding::RelaunchedElevated;
    }

    SelectLanguage(session, registry, catalog);

    activationMessage = session.RegisterMessage(kSingleInstanceName);
    if (activationMessage == 0) {
        shell.ShowError(catalog.GetString(text::CannotInitialize));
        return StartupEnding::RegistrationFailed;
    }

    if (session.CreateNamedMutex(kSingleInstanceName) == platform::MutexOutcome::AlreadyExists) {
        session.BroadcastActivation(activationMessage);
        return StartupEnding::SecondInstance;
    }

    shell.RunMainDialog(activationMessage);
    return StartupEnding::DialogClosed;
}

}  // namespace kestrove::app

#include "app/ToolApp.h"

#include "common/Atol.h"
#include "common/Path.h"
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
    std::int32_t languageId = LanguageSetting(registry);
    if (languageId == 0) languageId = static_cast<std::int32_t>(session.UserDefaultLangId());

    i18n::StringCatalog& catalog = i18n::StringCatalog::Instance();
    catalog.SetLanguageId(languageId);
    catalog.SetBaseName("Kestrove");
    // A path we could not read in full is no folder at all: the catalogue then finds no
    // file and speaks its defaults. The wide-character path reaches a folder outside the
    // ANSI code page, where the ANSI one would name "?" instead.
    if (std::optional<std::string> exe = session.ExecutablePathUtf8()) {
        catalog.SetLanguageFolder(common::FolderWithBackslash(*exe) + "lang\\");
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

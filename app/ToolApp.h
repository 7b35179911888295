#pragma once
// Start-up: the decisions taken before any window exists. On Vista and later an unelevated
// process hands over to an elevated copy; then the language is chosen; then a second
// instance tells the first to come forward and ends; otherwise the main dialog runs.

#include <cstdint>
#include <string>

namespace kestrove::platform {
class Registry;
class Session;
}  // namespace kestrove::platform

namespace kestrove::i18n {
class StringCatalog;
}

namespace kestrove::app {

inline constexpr char kSingleInstanceName[] = "tarn_tool_single_instance_msgid";
inline constexpr char kLanguageKey[] = "Software\\Vaultmark\\TARN";
inline constexpr char kLanguageIdValue[] = "LanguageId";

// What start-up needs from the user interface.
class StartupShell {
  public:
    virtual ~StartupShell() = default;
    // A modal error box (error icon, OK button) captioned with the program's name.
    virtual void ShowError(const std::string& text) = 0;
    // Runs the main dialog modally; returns when it has ended.
    virtual void RunMainDialog(std::uint32_t activationMessage) = 0;
};

// The four ways start-up ends.
enum class StartupEnding {
    RelaunchedElevated,
    RegistrationFailed,
    SecondInstance,
    DialogClosed,
};

// Windows NT 6 (Vista) or later, where User Account Control can hold an administrator's rights
// back; false when the version cannot be read.
bool IsVistaOrLater(platform::Session& session);

// True only when the system reports this process as not elevated. Before Vista there is no
// elevation, and when the question cannot be answered the process is given the benefit of
// the doubt: what it then tries reports for itself.
bool LacksAdministratorRights(platform::Session& session);

// Loads `catalog` with the language the user should see: the machine-wide "LanguageId"
// setting when it names one, else the user's language, from "Kestrove_<id>.lng" in the folder
// lang beside the program. Without a usable file the catalogue keeps the English defaults.
void SelectLanguage(platform::Session& session, platform::Registry& registry,
                    i18n::StringCatalog& catalog);

class ToolApp {
  public:
    ToolApp(platform::Session& session, platform::Registry& registry, i18n::StringCatalog& catalog,
            StartupShell& shell);

    // Runs start-up, telling how it ended.
    StartupEnding Run();

    std::uint32_t activationMessage = 0;

  private:
    platform::Session& session;
    platform::Registry& registry;
    i18n::StringCatalog& catalog;
    StartupShell& shell;
};

}  // namespace kestrove::app

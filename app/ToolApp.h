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

namespace kestrove::app {

inline constexpr char kSingleInstanceName[] = "tarn_tool_single_instance_msgid";
inline constexpr char kLanguageKey[] = "Software\\Vaultmark\\TARN";
inline constexpr char kLanguageIdValue[] = "LanguageId";
inline constexpr std::uintptr_t kActivationRequest = 1;  // wParam of the activation message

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

class ToolApp {
  public:
    ToolApp(platform::Session& session, platform::Registry& registry, StartupShell& shell);

    // The framework-style hook: runs start-up and always reports "do not go on".
    bool InitInstance();
    // The same start-up, telling how it ended.
    StartupEnding Run();

    bool IsVistaOrLater();
    // S_OK (0) elevated, S_FALSE (1) not elevated, E_FAIL when the token cannot be read.
    std::int32_t QueryElevation(std::uint32_t* isElevated);
    bool RelaunchElevated(const std::string& file, const char* parameters);
    // Hands the language choice to the string catalogue before its first lookup: the
    // machine-wide "LanguageId" setting when it names one, else the user's language; the
    // files are "Kestrove_<id>.lng" in the folder lang beside the program.
    void SelectLanguage();

    std::uint32_t activationMessage = 0;

  private:
    platform::Session& session;
    platform::Registry& registry;
    StartupShell& shell;
};

inline constexpr std::int32_t kSOk = 0;
inline constexpr std::int32_t kSFalse = 1;
inline constexpr std::int32_t kEFail = static_cast<std::int32_t>(0x80004005u);

}  // namespace kestrove::app

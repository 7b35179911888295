#pragma once
// The process-wide catalogue of user-visible texts. Every text is fetched by its numeric
// identifier together with its English default (named in i18n/Texts.h); the catalogue loads at
// most one language file, lazily, at the first lookup, and falls back to the defaults silently.

#include <cstdint>
#include <optional>
#include <string>

#include "i18n/LanguageFile.h"
#include "i18n/Texts.h"

namespace kestrove::platform {
class Session;
}

namespace kestrove::i18n {

inline constexpr std::int32_t kNoLanguageChosen = 0x1FFFFFFF;

// The key under which an identifier is stored: its "%d" text.
std::string FormatKey(std::int32_t identifier);

// folder + "\\" (unless it already ends with one) + name + "_" + identifier as unsigned + ".lng"
std::string LanguageFilePath(const std::string& folder, const std::string& name,
                             std::int32_t identifier);

class StringCatalog {
  public:
    // A catalogue that opens its file through `session`, and asks it for the executable's
    // path and the user's language when nobody set folder, base name or language; without a
    // session those lookups fail and the catalogue speaks the defaults. Folders and paths are
    // UTF-8, as the session names files (platform::Session::ExecutablePathUtf8).
    StringCatalog() = default;
    explicit StringCatalog(platform::Session& session) : session(&session) {}
    virtual ~StringCatalog();
    StringCatalog(const StringCatalog&) = delete;
    StringCatalog& operator=(const StringCatalog&) = delete;

    // The one instance of the process. Created on first use, without a session unless
    // ResetInstance gave it one; it stays usable after TearDown, which runs at process exit.
    static StringCatalog& Instance();
    // Replaces the process instance with a fresh one on `session`. The program's entry point
    // calls it once, before any lookup; tests call it for a clean catalogue.
    static StringCatalog& ResetInstance(platform::Session& session);

    void SetLanguageFolder(const std::string& folder) { languageFolder = folder; }
    void SetBaseName(const std::string& name) { baseName = name; }
    void SetLanguageId(std::int32_t id) { languageId = id; }

    // The language's text for `identifier`, or nothing when the loaded language has none (or
    // no language is loaded). Triggers the one load.
    std::optional<std::string> Find(std::int32_t identifier);
    // The language's text for `identifier`, or a copy of `defaultText`. Triggers the one load.
    std::string GetString(std::int32_t identifier, const std::string& defaultText);
    // The language's text for a text of the table, or its English default.
    std::string GetString(const Text& text);

    // Runs the one-time load if it has not been attempted yet.
    void EnsureLoadAttempted();

    // From now on every lookup returns its default and nothing is loaded again.
    void TearDown();

    // Read-only views for the settings of the loaded language.
    bool Loaded() const { return loaded; }
    bool LoadAttempted() const { return loadAttempted; }
    std::int32_t LanguageId() const { return languageId; }
    const std::string& LanguageName() const { return languageName; }
    const std::string& FontFace() const { return fontFace; }
    std::int32_t FontHeight() const { return fontHeight; }
    const std::string& LanguageFolder() const { return languageFolder; }
    const std::string& BaseName() const { return baseName; }

  private:
    bool Load();
    bool LoadLanguage(const std::string& name, std::int32_t identifier);
    bool LoadFile(const std::string& path);
    void ResetLanguage();

    platform::Session* session = nullptr;
    LanguageFile languageFile;
    const LanguageSection* currentSection = nullptr;
    bool useBuiltInTexts = true;
    bool loadAttempted = false;
    bool loaded = false;
    std::string languageFolder;
    std::string baseName;
    std::int32_t languageId = kNoLanguageChosen;
    std::string languageName = "English";
    std::int32_t fontHeight = 8;
    std::string fontFace = "Tahoma";
};

// Shorthand for StringCatalog::Instance().GetString.
std::string GetString(std::int32_t identifier, const std::string& defaultText);
std::string GetString(const Text& text);

}  // namespace kestrove::i18n

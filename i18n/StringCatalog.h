#pragma once
// The catalogue of user-visible texts. Every text is fetched by its numeric identifier together
// with its English default (named in i18n/Texts.h). A catalogue holds at most one language file,
// loaded when start-up has chosen the language, and falls back to the defaults silently.
//
// There is no process-wide catalogue: the program's entry point builds one beside the machine
// and hands it to whatever shows text, and each test builds its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/LanguageFile.h"
#include "i18n/Texts.h"

namespace kestrove::platform {
class Session;
}

namespace kestrove::i18n {

// The base name of every language file: "Kestrove_<id>.lng", whatever the program is called.
inline constexpr char kLanguageBaseName[] = "Kestrove";

// The key under which an identifier is stored: its "%d" text.
std::string FormatKey(std::int32_t identifier);

// folder + "\\" (unless it already ends with one) + name + "_" + identifier as unsigned + ".lng"
std::string LanguageFilePath(const std::string& folder, const std::string& name,
                             std::int32_t identifier);

// The one rule for where a program finds its language files: the folder "lang" beside the
// executable at `executablePath`, with its trailing backslash.
std::string LanguageFolderBeside(std::string_view executablePath);

class StringCatalog {
  public:
    // A catalogue that speaks only the English defaults until a Load succeeds. Without a
    // session Load reads files through the C library; with one, through the session, whose
    // names are UTF-8 and reach any folder (platform::Session::OpenForReading).
    StringCatalog() = default;
    explicit StringCatalog(platform::Session& session) : session(&session) {}
    StringCatalog(const StringCatalog&) = delete;
    StringCatalog& operator=(const StringCatalog&) = delete;

    // Reads the language `languageId` from `folder` (LanguageFilePath with kLanguageBaseName)
    // and from now on answers with its texts. A file that cannot be read or is not a usable
    // language file leaves the catalogue on the defaults; either way the texts of any earlier
    // load are gone. True when the file was loaded.
    bool Load(const std::string& folder, std::int32_t languageId);

    // The language's text for `identifier`, or nothing when the loaded language has none (or
    // no language is loaded).
    std::optional<std::string> Find(std::int32_t identifier) const;
    // The language's text for `identifier`, or a copy of `defaultText`.
    std::string GetString(std::int32_t identifier, const std::string& defaultText) const;
    // The language's text for a text of the table, or its English default.
    std::string GetString(const Text& text) const;

    bool Loaded() const { return currentSection != nullptr; }

  private:
    platform::Session* session = nullptr;
    LanguageFile languageFile;
    const LanguageSection* currentSection = nullptr;
};

}  // namespace kestrove::i18n

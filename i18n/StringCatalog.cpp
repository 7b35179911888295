/*
 * Loads one language file into a catalogue and answers text lookups from its "strings" section,
 * falling back to defaults the caller gives. Load drops any earlier file, builds the path, reads
 * through the session or the C library, and accepts the file only with usable settings and a
 * "strings" section. Find and GetString read only through currentSection, which Load resets
 * whenever the file's sections change.
 */
#include "i18n/StringCatalog.h"

#include <utility>

#include "common/Path.h"
#include "platform/Session.h"

namespace kestrove::i18n {

std::string FormatKey(std::int32_t identifier) { return std::to_string(identifier); }

std::string LanguageFilePath(const std::string& folder, const std::string& name,
                             std::int32_t identifier) {
    std::string path = folder;
    if (path.empty() || path.back() != '\\') path += '\\';
    // Identifiers are written unsigned, so a stored -5 names "..._4294967291.lng".
    path += name + "_" + std::to_string(static_cast<std::uint32_t>(identifier)) + ".lng";
    return path;
}

std::string LanguageFolderBeside(std::string_view executablePath) {
    return common::FolderWithBackslash(executablePath) + "lang\\";
}

bool StringCatalog::Load(const std::string& folder, std::int32_t languageId) {
    // Cleared before the sections go, so it never points into freed sections; on every false
    // return it stays null and Loaded is false.
    currentSection = nullptr;
    languageFile.Clear();
    if (folder.empty()) return false;
    const std::string path = LanguageFilePath(folder, kLanguageBaseName, languageId);
    // A failed open hands Load nullptr, which it reports as CouldNotOpen, so both branches fail
    // alike.
    const bool read = session != nullptr ? languageFile.Load(session->OpenForReading(path).get())
                                         : languageFile.Load(path);
    // A file without its settings is no language file, whatever texts it holds.
    if (!read || !ReadSettings(languageFile)) return false;
    currentSection = languageFile.FindSection("strings");
    return currentSection != nullptr;
}

std::optional<std::string> StringCatalog::Find(std::int32_t identifier) const {
    if (currentSection == nullptr) return std::nullopt;
    // Identifier 12002 is looked up under the key "12002".
    return currentSection->Get(FormatKey(identifier));
}

std::string StringCatalog::GetString(std::int32_t identifier,
                                     const std::string& defaultText) const {
    std::optional<std::string> value = Find(identifier);
    // A value found but empty is still the language's text; only a missing key gives the default.
    return value ? std::move(*value) : defaultText;
}

std::string StringCatalog::GetString(const Text& text) const {
    return GetString(text.id, std::string(text.english));
}

}  // namespace kestrove::i18n

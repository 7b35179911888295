#include "i18n/StringCatalog.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "common/Path.h"
#include "platform/Session.h"

namespace kestrove::i18n {

namespace {

// The process instance is never destroyed, so lookups made during or after static
// destruction still find a valid object; TearDown at exit only switches it to defaults.
StringCatalog* processInstance = nullptr;
bool teardownRegistered = false;

void TearDownAtExit() {
    if (processInstance != nullptr) processInstance->TearDown();
}

void RegisterTeardown() {
    if (!teardownRegistered) {
        teardownRegistered = true;
        std::atexit(TearDownAtExit);
    }
}

}  // namespace

std::string FormatKey(std::int32_t identifier) { return std::to_string(identifier); }

std::string LanguageFilePath(const std::string& folder, const std::string& name,
                             std::int32_t identifier) {
    std::string path = folder;
    if (path.empty() || path.back() != '\\') path += '\\';
    // Identifiers are written unsigned, so a stored -5 names "..._4294967291.lng".
    path += name + "_" + std::to_string(static_cast<std::uint32_t>(identifier)) + ".lng";
    return path;
}

StringCatalog::~StringCatalog() = default;

StringCatalog& StringCatalog::Instance() {
    if (processInstance == nullptr) {
        processInstance = new StringCatalog();
        RegisterTeardown();
    }
    return *processInstance;
}

StringCatalog& StringCatalog::ResetInstance(platform::Session& session) {
    delete processInstance;
    processInstance = new StringCatalog(session);
    RegisterTeardown();
    return *processInstance;
}

std::optional<std::string> StringCatalog::Find(std::int32_t identifier) {
    EnsureLoadAttempted();
    if (useBuiltInTexts || currentSection == nullptr) return std::nullopt;
    return currentSection->Get(FormatKey(identifier));
}

std::string StringCatalog::GetString(std::int32_t identifier, const std::string& defaultText) {
    std::optional<std::string> value = Find(identifier);
    return value ? std::move(*value) : defaultText;
}

std::string StringCatalog::GetString(const Text& text) {
    return GetString(text.id, std::string(text.english));
}

void StringCatalog::EnsureLoadAttempted() {
    if (!loaded && !loadAttempted) Load();
}

void StringCatalog::TearDown() {
    useBuiltInTexts = true;
    loadAttempted = true;
    currentSection = nullptr;
    languageFile.Clear();
    languageFolder.clear();
    baseName.clear();
    languageName.clear();
    fontFace.clear();
}

bool StringCatalog::Load() {
    currentSection = nullptr;
    useBuiltInTexts = true;
    loadAttempted = true;

    if (languageFolder.empty() || baseName.empty()) {
        std::optional<std::string> path;
        if (session != nullptr) path = session->ExecutablePathUtf8();
        if (!path) return false;
        std::optional<common::ExecutableParts> parts = common::SplitExecutablePath(*path);
        if (!parts) return false;
        if (languageFolder.empty()) languageFolder = parts->folder;
        if (baseName.empty()) baseName = parts->baseName;
    }
    if (languageFolder.empty() || baseName.empty()) return false;

    if (languageId == kNoLanguageChosen) {
        if (session == nullptr) return false;
        languageId = static_cast<std::int32_t>(session->UserDefaultLangId());
    }
    return LoadLanguage(baseName, languageId);
}

void StringCatalog::ResetLanguage() {
    loaded = false;
    currentSection = nullptr;
    languageId = 1033;
    languageName = "English";
    useBuiltInTexts = true;
}

bool StringCatalog::LoadLanguage(const std::string& name, std::int32_t identifier) {
    ResetLanguage();
    if (languageFolder.empty()) return false;
    return LoadFile(LanguageFilePath(languageFolder, name, identifier));
}

bool StringCatalog::LoadFile(const std::string& path) {
    ResetLanguage();
    // Through the session, whose names are UTF-8 and reach any folder. A catalogue without
    // one still reads a folder it was given, through the C library.
    const bool read = session != nullptr ? languageFile.Load(session->OpenForReading(path).get())
                                         : languageFile.Load(path);
    if (!read) return false;
    std::optional<LanguageSettings> settings = ReadSettings(languageFile);
    const LanguageSection* strings = languageFile.FindSection("strings");
    if (!settings || strings == nullptr) {
        ResetLanguage();
        return false;
    }
    languageId = settings->codePage;
    languageName = settings->languageName;
    fontFace = settings->fontFace;
    fontHeight = settings->fontHeight;
    currentSection = strings;
    useBuiltInTexts = false;
    loaded = true;
    return true;
}

std::string GetString(std::int32_t identifier, const std::string& defaultText) {
    return StringCatalog::Instance().GetString(identifier, defaultText);
}

std::string GetString(const Text& text) { return StringCatalog::Instance().GetString(text); }

}  // namespace kestrove::i18n

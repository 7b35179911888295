#include "i18n/LanguageFile.h"

#include <fstream>
#include <iterator>

#include "i18n/Unescape.h"

namespace kestrove::i18n {

namespace {

// Only these two count as blanks around keys and before a line.
constexpr std::string_view kBlanks = " \t";

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atol without its undefined overflow: digits accumulate modulo 2^32, so an out-of-range
// number wraps to its low 32 bits, as the classic 32-bit-long atol loop does on Windows.
std::int32_t ParseLong(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsCSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint32_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(text[pos] - '0');
    }
    if (negative) magnitude = 0u - magnitude;
    return static_cast<std::int32_t>(magnitude);
}

}  // namespace

std::string LanguageSection::Get(const std::string& key) const {
    const auto found = entries.find(key);
    return found == entries.end() ? std::string(kNoValue) : found->second;
}

bool LanguageFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Parse(bytes);
}

bool LanguageFile::Parse(std::string_view bytes) {
    sections.clear();
    LanguageSection* openSection = nullptr;
    while (!bytes.empty()) {
        const std::size_t lineFeed = bytes.find('\n');
        std::string_view line = bytes.substr(0, lineFeed);
        if (lineFeed == std::string_view::npos) {
            bytes = {};
        } else {
            bytes.remove_prefix(lineFeed + 1);
            // The files were read in text mode, where CR LF is a line end; a lone CR is data.
            if (line.ends_with('\r')) line.remove_suffix(1);
        }
        if (!ReadLine(line, openSection)) return false;
    }
    return true;
}

bool LanguageFile::ReadLine(std::string_view line, LanguageSection*& openSection) {
    const std::size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return true;  // empty or blanks only
    line.remove_prefix(start);

    if (line.front() == ';' || line.front() == '#') return true;
    if (line.front() == '[') {
        // Names run to the last "]" and are not trimmed: "[ a ]" is " a ".
        const std::size_t close = line.rfind(']');
        if (close == std::string_view::npos || close == 1) return false;
        const auto [section, added] = sections.try_emplace(std::string(line.substr(1, close - 1)));
        if (added) section->second.name = section->first;
        openSection = &section->second;
        return true;
    }

    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return true;
    if (openSection == nullptr) return false;
    const std::string key(TrimBlanks(line.substr(0, equals)));
    if (openSection->entries.contains(key)) return false;
    openSection->entries.emplace(key, Unescape(line.substr(equals + 1)));
    return true;
}

const LanguageSection* LanguageFile::FindSection(const std::string& name) const {
    const auto found = sections.find(name);
    return found == sections.end() ? nullptr : &found->second;
}

std::int32_t GetInt(const LanguageSection& section, const std::string& key,
                    std::int32_t defaultValue) {
    const std::string value = section.Get(key);
    return value == kNoValue ? defaultValue : ParseLong(value);
}

std::optional<LanguageSettings> ReadSettings(const LanguageFile& file) {
    const LanguageSection* settings = file.FindSection("settings");
    if (settings == nullptr || file.FindSection("strings") == nullptr) return std::nullopt;

    LanguageSettings result;
    result.codePage = GetInt(*settings, "CodePage", -1);
    if (result.codePage == -1) return std::nullopt;
    result.languageName = settings->Get("Language");
    if (result.languageName == kNoValue) return std::nullopt;
    result.fontFace = settings->Get("FontFace");
    if (result.fontFace == kNoValue) result.fontFace = "Tahoma";
    result.fontHeight = GetInt(*settings, "FontHeight", -1);
    if (result.fontHeight == -1) result.fontHeight = 8;
    return result;
}

}  // namespace kestrove::i18n

#include "i18n/LanguageFile.h"

#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

#include "common/Atol.h"
#include "i18n/Unescape.h"

namespace kestrove::i18n {

namespace {

// Big enough that reading costs few calls, small enough to stay in the cache.
constexpr std::size_t kPieceSize = 64 * 1024;

// Only these two count as blanks around keys and before a line.
constexpr std::string_view kBlanks = " \t";

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> LanguageSection::Get(std::string_view key) const {
    const auto found = written.find(key);
    if (found == written.end()) return std::nullopt;
    return Unescape(found->second);
}

std::map<std::string, std::string> LanguageSection::Entries() const {
    std::map<std::string, std::string> entries;
    for (const auto& [key, value] : written) entries.emplace(key, Unescape(value));
    return entries;
}

LanguageFile::LanguageFile() : arena(std::make_unique<TextArena>()) {}

LanguageFile::~LanguageFile() = default;

void LanguageFile::Clear() {
    // The sections go first: their maps hand memory back to the arena, which keeps it until
    // it is released as a whole.
    sections.clear();
    arena->Release();
}

ReadResult LanguageFile::Load(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    return Load(file.get());
}

ReadResult LanguageFile::Load(std::FILE* file) {
    if (file == nullptr) return {ReadRule::CouldNotOpen, 0};
    // The new sections grow beside the old ones, which come back when a read fails. The old
    // sections are declared after their arena, so they go first, while it still exists.
    std::unique_ptr<TextArena> previousArena = std::exchange(arena, std::make_unique<TextArena>());
    std::map<std::string, LanguageSection> previousSections = std::exchange(sections, {});
    const ReadResult result = ReadAll(file);
    if (result.rule == ReadRule::ReadFailed) {
        sections = std::move(previousSections);
        arena = std::move(previousArena);
    }
    return result;
}

ReadResult LanguageFile::ReadAll(std::FILE* file) {
    Cursor cursor;
    // The file comes in pieces, so memory holds the sections and one piece rather than the
    // whole file as well. A line cut at a piece's end moves to the front and the next piece
    // lands behind it; a line that fills the whole buffer doubles it, so no line is too long
    // and every byte is searched for a line feed about twice at most.
    std::string buffer(kPieceSize, '\0');
    std::size_t kept = 0;
    while (true) {
        if (kept == buffer.size()) buffer.resize(2 * buffer.size());
        const std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, file);
        // fread tells the end of the file from a failed read only through ferror. A failure is
        // never the end: a directory, or a disk that fails half-way, would read as a short file.
        if (got == 0) {
            if (std::ferror(file)) return {ReadRule::ReadFailed, 0};
            break;
        }
        std::string_view rest(buffer.data(), kept + got);
        if (const ReadRule rule = ReadLines(rest, cursor); rule != ReadRule::None) {
            return Ended(rule, cursor);
        }
        kept = rest.size();
        if (rest.data() != buffer.data()) std::memmove(buffer.data(), rest.data(), kept);
    }
    if (kept == 0) return {};
    return Ended(ReadLine(std::string_view(buffer.data(), kept), cursor), cursor);
}

ReadResult LanguageFile::Parse(std::string_view bytes) {
    Clear();
    Cursor cursor;
    if (const ReadRule rule = ReadLines(bytes, cursor); rule != ReadRule::None) {
        return Ended(rule, cursor);
    }
    if (bytes.empty()) return {};
    return Ended(ReadLine(bytes, cursor), cursor);  // the last line, without a line feed
}

ReadResult LanguageFile::Ended(ReadRule rule, const Cursor& cursor) {
    if (rule == ReadRule::None) return {};
    return {rule, cursor.lines};
}

ReadRule LanguageFile::ReadLines(std::string_view& bytes, Cursor& cursor) {
    for (std::size_t lineFeed; (lineFeed = bytes.find('\n')) != std::string_view::npos;) {
        std::string_view line = bytes.substr(0, lineFeed);
        bytes.remove_prefix(lineFeed + 1);
        // The files were read in text mode, where CR LF is a line end; a lone CR is data.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (const ReadRule rule = ReadLine(line, cursor); rule != ReadRule::None) return rule;
    }
    return ReadRule::None;
}

ReadRule LanguageFile::ReadLine(std::string_view line, Cursor& cursor) {
    ++cursor.lines;
    const std::size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return ReadRule::None;  // empty or blanks only
    line.remove_prefix(start);

    if (line.front() == ';' || line.front() == '#') return ReadRule::None;
    if (line.front() == '[') {
        // Names run to the last "]" and are not trimmed: "[ a ]" is " a ".
        const std::size_t close = line.rfind(']');
        if (close == std::string_view::npos || close == 1) return ReadRule::HeaderWithoutName;
        const auto [section, added] =
            sections.try_emplace(std::string(line.substr(1, close - 1)), arena.get());
        if (added) section->second.name = section->first;
        cursor.section = &section->second;
        cursor.next = section->second.written.end();
        return ReadRule::None;
    }

    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return ReadRule::None;
    if (cursor.section == nullptr) return ReadRule::EntryBeforeHeader;
    auto& entries = cursor.section->written;
    const std::size_t before = entries.size();
    // With the right hint the insertion takes constant time; a wrong one costs the usual
    // search. An equal key already there stops the insertion and leaves the map as it was.
    const std::string_view key = TrimBlanks(line.substr(0, equals));
    const std::string_view raw = line.substr(equals + 1);
    const ArenaAllocator<char> memory(arena.get());
    const auto added = entries.emplace_hint(cursor.next, std::piecewise_construct,
                                            std::forward_as_tuple(key, memory),
                                            std::forward_as_tuple(raw, memory));
    if (entries.size() == before) return ReadRule::RepeatedKey;
    // Stepping past the last entry would climb the whole tree; end() is known directly.
    cursor.next = added == std::prev(entries.end()) ? entries.end() : std::next(added);
    return ReadRule::None;
}

const LanguageSection* LanguageFile::FindSection(const std::string& name) const {
    const auto found = sections.find(name);
    return found == sections.end() ? nullptr : &found->second;
}

std::int32_t GetInt(const LanguageSection& section, std::string_view key,
                    std::int32_t defaultValue) {
    const std::optional<std::string> value = section.Get(key);
    return value ? common::Atol(*value) : defaultValue;
}

SettingsReading ReadSettingsOrWhyNot(const LanguageFile& file) {
    SettingsReading reading;
    LanguageSettings result{};
    const LanguageSection* settings = file.FindSection("settings");
    if (settings == nullptr) {
        reading.broken.push_back(SettingsRule::NoSettingsSection);
    } else {
        result.codePage = GetInt(*settings, "CodePage", -1);
        if (result.codePage == -1) reading.broken.push_back(SettingsRule::NoCodePage);
        std::optional<std::string> language = settings->Get("Language");
        if (language) {
            result.languageName = std::move(*language);
        } else {
            reading.broken.push_back(SettingsRule::NoLanguage);
        }
        result.fontFace = settings->Get("FontFace").value_or("Tahoma");
        result.fontHeight = GetInt(*settings, "FontHeight", -1);
        if (result.fontHeight == -1) result.fontHeight = 8;
    }
    if (file.FindSection("strings") == nullptr) {
        reading.broken.push_back(SettingsRule::NoStringsSection);
    }
    if (reading.broken.empty()) reading.settings = std::move(result);
    return reading;
}

std::optional<LanguageSettings> ReadSettings(const LanguageFile& file) {
    return ReadSettingsOrWhyNot(file).settings;
}

}  // namespace kestrove::i18n

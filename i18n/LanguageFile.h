#pragma once
// Reads the INI-like language files: "[section]" headers, "key=value" entries, ";" or "#"
// comment lines. Bytes are kept as they are; values have their escapes resolved on reading.

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/TextArena.h"

namespace kestrove::i18n {

// What Get returns for a missing key. A value spelled exactly like this in a file therefore
// reads as missing too, since callers compare against it.
inline constexpr const char kNoValue[] = "DEFAULT_F94174A7C1D94A0E9D57739193CF18CC";

// Keys and values of a section live in the file's arena (see TextArena).
using TextMap = std::map<ArenaText, ArenaText, std::less<>,
                         ArenaAllocator<std::pair<const ArenaText, ArenaText>>>;

struct LanguageSection {
    // Without an arena the entries live on the heap.
    explicit LanguageSection(TextArena* arena = nullptr)
        : written(ArenaAllocator<TextMap::value_type>(arena)) {}

    std::string name;
    // key -> value as the file writes it, byte-exact keys. Escapes are resolved when a value
    // is asked for: the tool looks up a few dozen texts, so a large file loads without
    // unescaping values nobody reads.
    TextMap written;

    // A copy of the value stored under `key` with its escapes resolved, or kNoValue.
    std::string Get(std::string_view key) const;
    // Every entry with its escapes resolved.
    std::map<std::string, std::string> Entries() const;
};

class LanguageFile {
  public:
    LanguageFile();
    ~LanguageFile();
    // The sections point into the file's arena, so a file is neither copied nor moved.
    LanguageFile(const LanguageFile&) = delete;
    LanguageFile& operator=(const LanguageFile&) = delete;

    // Drops every section and gives their memory back.
    void Clear();

    // Reads the whole file at `path` (binary, opened by the C library) and parses it. If it
    // cannot be opened or a read fails, returns false and keeps the current sections: a file
    // read only in part is no file at all. Otherwise behaves like Parse.
    bool Load(const std::string& path);
    // The same for a file that the caller opened for reading and closes afterwards; nullptr
    // stands for a file that could not be opened.
    bool Load(std::FILE* file);

    // Replaces the current sections with those read from `bytes`. Returns false when the text
    // is rejected (a "[" line without a name, an entry before any header, or a key repeated
    // within a section); reading stops there and the sections read so far stay.
    bool Parse(std::string_view bytes);

    // The section named exactly `name`, or nullptr. Valid until the next Load/Parse.
    const LanguageSection* FindSection(const std::string& name) const;

    const std::map<std::string, LanguageSection>& Sections() const { return sections; }

  private:
    // Where reading stands: the section entries go to, and the entry after the last one added.
    // Files list their keys in order, so the next key nearly always belongs right before it.
    struct Cursor {
        LanguageSection* section = nullptr;
        TextMap::iterator next;
    };

    enum class Reading { Parsed, Rejected, Failed };
    // Reads all of `file` into the (empty) sections: Rejected as Parse rejects, Failed when a
    // read fails.
    Reading ReadAll(std::FILE* file);
    // Reads every line of `bytes` that ends in a line feed and leaves only the rest in `bytes`.
    bool ReadLines(std::string_view& bytes, Cursor& cursor);
    bool ReadLine(std::string_view line, Cursor& cursor);

    std::unique_ptr<TextArena> arena;
    std::map<std::string, LanguageSection> sections;
};

// The value of `key` read as a decimal number the way atol reads it (leading C-locale white
// space, optional sign, digits up to the first other byte, 0 without digits), or
// `defaultValue` when the key is missing.
std::int32_t GetInt(const LanguageSection& section, std::string_view key,
                    std::int32_t defaultValue);

struct LanguageSettings {
    std::int32_t codePage;
    std::string languageName;
    std::string fontFace;
    std::int32_t fontHeight;

    friend bool operator==(const LanguageSettings&, const LanguageSettings&) = default;
};

// The [settings] of a usable language file. Fails when the file has no "strings" section,
// when CodePage is missing or -1, or when Language is missing. FontFace defaults to "Tahoma";
// a missing or -1 FontHeight means 8.
std::optional<LanguageSettings> ReadSettings(const LanguageFile& file);

}  // namespace kestrove::i18n

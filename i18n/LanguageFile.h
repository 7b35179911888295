#pragma once
// Reads the INI-like language files: "[section]" headers, "key=value" entries, ";" or "#"
// comment lines. Bytes are kept as they are; values have their escapes resolved on reading.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/TextArena.h"

namespace kestrove::i18n {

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

    // A copy of the value stored under `key` with its escapes resolved, or nothing when the
    // section has no such key. Every value a file can write, the empty one included, is a
    // value.
    std::optional<std::string> Get(std::string_view key) const;
    // Every entry with its escapes resolved.
    std::map<std::string, std::string> Entries() const;
};

// The rule reading stopped at. HeaderWithoutName, EntryBeforeHeader and RepeatedKey are about
// the text; Parse stops at no other.
enum class ReadRule {
    None,               // nothing stopped it: the whole file was read
    HeaderWithoutName,  // a "[" line without a "]", or whose last "]" comes right after the "["
    EntryBeforeHeader,  // a key=value line before the first "[section]"
    RepeatedKey,        // a key its section already has (keys compare after trimming blanks)
    ReadFailed,         // Load: a read failed before the end of the file
    CouldNotOpen,       // Load: there was no file to read
};

// What Load and Parse say. Like inih's ini_parse, which returns the number of the first line
// it rejects, but with the rule beside the number, and with reading stopped at that line.
struct ReadResult {
    ReadRule rule = ReadRule::None;
    // The 1-based number of the line reading stopped at, counted as the reader splits lines
    // (at each line feed; the last line needs none). 0 when nothing stopped it and when the
    // file could not be opened or read, which is about no line.
    std::size_t line = 0;

    // True exactly when the whole file was read, so that a caller asking only that keeps
    // asking it as a yes or no.
    operator bool() const { return rule == ReadRule::None; }
    friend bool operator==(const ReadResult&, const ReadResult&) = default;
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
    // cannot be opened (CouldNotOpen) or a read fails (ReadFailed), keeps the current sections:
    // a file read only in part is no file at all. Otherwise behaves like Parse.
    ReadResult Load(const std::string& path);
    // The same for a file that the caller opened for reading and closes afterwards; nullptr
    // stands for a file that could not be opened.
    ReadResult Load(std::FILE* file);

    // Replaces the current sections with those read from `bytes`. When a line breaks one of
    // the reader's rules (HeaderWithoutName, EntryBeforeHeader, RepeatedKey), reading stops
    // there, the sections read before that line stay, and the result names the line and the
    // rule.
    ReadResult Parse(std::string_view bytes);

    // The section named exactly `name`, or nullptr. Valid until the next Load/Parse.
    const LanguageSection* FindSection(const std::string& name) const;

    const std::map<std::string, LanguageSection>& Sections() const { return sections; }

  private:
    // Where reading stands: the section entries go to, the entry after the last one added, and
    // how many lines were read. Files list their keys in order, so the next key nearly always
    // belongs right before `next`.
    struct Cursor {
        LanguageSection* section = nullptr;
        TextMap::iterator next;
        std::size_t lines = 0;
    };

    // Reads all of `file` into the (empty) sections, as Parse reads bytes; ReadFailed when a
    // read fails.
    ReadResult ReadAll(std::FILE* file);
    // Reads every line of `bytes` that ends in a line feed and leaves only the rest in `bytes`;
    // stops at the first line that breaks a rule and says which (None when none does).
    ReadRule ReadLines(std::string_view& bytes, Cursor& cursor);
    // Reads one line without its line end and counts it.
    ReadRule ReadLine(std::string_view line, Cursor& cursor);
    // What reading ended with, `rule` having stopped it at the cursor's last line.
    static ReadResult Ended(ReadRule rule, const Cursor& cursor);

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

// What keeps the program from using a file it read; one file can break several.
enum class SettingsRule {
    NoSettingsSection,  // no section named exactly "settings"
    NoCodePage,         // [settings] has no CodePage, or -1 (read as GetInt reads it)
    NoLanguage,         // [settings] has no Language
    NoStringsSection,   // no section named exactly "strings"
};

struct SettingsReading {
    std::optional<LanguageSettings> settings;  // present exactly when `broken` is empty
    // Every rule the file breaks, in the order SettingsRule lists them; the [settings] keys
    // are not looked at when there is no such section.
    std::vector<SettingsRule> broken;
};

// The [settings] of a language file, or every reason the program does not use the file.
// FontFace defaults to "Tahoma"; a missing or -1 FontHeight means 8.
SettingsReading ReadSettingsOrWhyNot(const LanguageFile& file);

// The [settings] of a usable language file: ReadSettingsOrWhyNot's, without the reasons.
std::optional<LanguageSettings> ReadSettings(const LanguageFile& file);

}  // namespace kestrove::i18n

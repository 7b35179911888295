#include "tools/lang/LanguageFileChecks.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "i18n/LanguageFile.h"
#include "i18n/Texts.h"
#include "i18n/Unescape.h"

namespace kestrove::lang {

namespace {

using i18n::LanguageFile;
using i18n::ReadRule;
using i18n::SettingsRule;

// The text of the program's table that a file keys `key`, or nullptr for a key the program
// never asks for. What a value must hold comes from there.
const i18n::Text* TextOf(std::string_view key) {
    static const std::map<std::string, const i18n::Text*, std::less<>> byKey = [] {
        std::map<std::string, const i18n::Text*, std::less<>> texts;
        for (const i18n::Text& text : text::kAll) texts.emplace(std::to_string(text.id), &text);
        return texts;
    }();
    const auto found = byKey.find(key);
    return found == byKey.end() ? nullptr : found->second;
}

// The keys of the texts whose English is built into the program, so that the English file
// leaves them out and only translations carry them.
std::vector<std::string> BuiltInEnglishKeys() {
    std::vector<std::string> keys;
    for (const i18n::Text& text : text::kAll) {
        if (!text.inEnglishFile) keys.push_back(std::to_string(text.id));
    }
    return keys;
}

// Whether `byte` starts a double-byte character in the ANSI code page `codePage`. Only the
// East Asian code pages have such characters; the other Windows ANSI code pages are
// single-byte.
bool IsLeadByte(std::int32_t codePage, char byte) {
    const auto b = static_cast<unsigned char>(byte);
    switch (codePage) {
        case 932:
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 936:
        case 949:
        case 950:
            return b >= 0x81 && b <= 0xFE;
        default:
            return false;
    }
}

// One line as the program's reader splits a file: at each LF, dropping the CR of a CR LF;
// a last line without LF keeps whatever it ends in.
struct Line {
    std::size_t number;
    std::string_view text;
};

std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t feed; (feed = bytes.find('\n', start)) != std::string_view::npos;
         start = feed + 1) {
        std::string_view text = bytes.substr(start, feed - start);
        if (text.ends_with('\r')) text.remove_suffix(1);
        lines.push_back({lines.size() + 1, text});
    }
    if (start < bytes.size()) lines.push_back({lines.size() + 1, bytes.substr(start)});
    return lines;
}

// What the reader makes of one line on its own: nothing, a header, an entry (under a
// section), or a header it rejects. Asking the reader itself keeps these checks from ever
// reading a line differently from the program.
struct Reading {
    enum Kind { kNothing, kHeader, kEntry, kBadHeader } kind;
    std::string key;
    std::string written;  // the value as the file writes it, escapes and all
};

Reading ReadAlone(std::string_view text) {
    LanguageFile probe;
    const i18n::ReadResult alone = probe.Parse(text);
    if (alone) return {probe.Sections().empty() ? Reading::kNothing : Reading::kHeader, {}, {}};
    if (alone.rule == ReadRule::HeaderWithoutName) return {Reading::kBadHeader, {}, {}};
    // An entry, which the reader takes only under a section.
    if (!probe.Parse("[probe]\n" + std::string(text))) return {Reading::kNothing, {}, {}};
    const auto& written = probe.FindSection("probe")->written;
    if (written.size() != 1) return {Reading::kNothing, {}, {}};
    const auto& [key, value] = *written.begin();
    return {Reading::kEntry, std::string(key), std::string(value)};
}

bool IsBlankOrComment(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos || text[first] == ';' || text[first] == '#';
}

// The number of the first line that is cut short of CR LF, if any.
std::optional<std::size_t> FirstLineWithoutCrLf(std::string_view bytes) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            if (i == 0 || bytes[i - 1] != '\r') return line;
            ++line;
        } else if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
            return line;
        }
    }
    if (!bytes.ends_with("\r\n")) return line;
    return std::nullopt;
}

// Offsets in `value` of double-byte characters whose second byte, a backslash, the program's
// unescaping joins with the byte after it, so that the character comes out broken.
std::vector<std::size_t> EscapeHazards(std::string_view value, std::int32_t codePage) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < value.size();) {
        if (!IsLeadByte(codePage, value[i]) || i + 1 == value.size()) {
            ++i;
            continue;
        }
        if (value[i + 1] == '\\') {
            const std::string whole = i18n::Unescape(value.substr(i));
            const std::string apart =
                std::string(value.substr(i, 2)) + i18n::Unescape(value.substr(i + 2));
            if (whole != apart) found.push_back(i);
        }
        i += 2;
    }
    return found;
}

std::size_t Count(std::string_view text, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

std::string WithoutDoublePercents(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

void CheckValue(const Line& line, const Reading& entry, std::int32_t codePage,
                std::vector<Problem>& problems) {
    const std::string_view key = entry.key;
    const std::string_view value = entry.written;
    const i18n::Text* asked = TextOf(key);
    auto report = [&](std::string text) { problems.push_back({line.number, std::move(text)}); };

    if (std::any_of(value.begin(), value.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return (b < 0x20 && b != '\t') || b == 0x7F;
        })) {
        report("control byte in value");
    }
    if (value.starts_with(' ') || value.starts_with('\t')) report("blank right after '='");
    if (value.ends_with('\t') || value.ends_with("  ") ||
        (value.ends_with(' ') && !(asked != nullptr && asked->mayEndInBlank))) {
        report("stray blank at the end of the value");
    }
    for (const std::size_t offset : EscapeHazards(value, codePage)) {
        report("character at byte " + std::to_string(offset) +
               " of the value ends in 0x5C and the next byte makes an escape of it; put a "
               "blank after it or reword");
    }
    if (asked != nullptr && asked->oneStringPattern) {
        const std::string percents = WithoutDoublePercents(value);
        if (Count(percents, "%") != 1 || Count(percents, "%s") != 1) {
            report("key " + std::string(key) +
                   " must have exactly one %s and no other % (write a literal percent as %%)");
        }
    } else if (value.find("%s") != std::string_view::npos ||
               value.find("%%") != std::string_view::npos) {
        report("key " + std::string(key) +
               " is shown as written, so %s or %% would appear literally");
    }
}

// What a rule of the program's [settings] asks for, as a problem with the file.
std::string SettingsRuleText(SettingsRule rule) {
    switch (rule) {
        case SettingsRule::NoSettingsSection:
            return "no [settings] section";
        case SettingsRule::NoCodePage:
            return "[settings] CodePage is missing or -1";
        case SettingsRule::NoLanguage:
            return "[settings] Language is missing";
        case SettingsRule::NoStringsSection:
            return "no [strings] section";
    }
    return "the program does not take this file's [settings]";
}

void CheckSettings(const LanguageFile& file, const FileRules& rules,
                   std::vector<Problem>& problems) {
    const i18n::LanguageSection* settings = file.FindSection("settings");
    auto setting = [&](std::string_view key) {
        return settings == nullptr ? std::nullopt : settings->Get(key);
    };
    // Stricter than the program, which reads the code page as atol does ("0936" is 936).
    const bool codePageRight = setting("CodePage") == std::to_string(rules.codePage);
    const bool languageRight = setting("Language") == rules.languageName;
    if (!codePageRight) {
        problems.push_back({0, "[settings] CodePage must be " + std::to_string(rules.codePage)});
    }
    if (!languageRight) {
        problems.push_back({0, "[settings] Language must be " + rules.languageName});
    }
    // The program's own rules, each unless a rule above has already spoken of its key: a file
    // without [settings] or CodePage fails the code page above, one without Language the
    // language.
    for (const SettingsRule rule : i18n::ReadSettingsOrWhyNot(file).broken) {
        bool said = false;
        switch (rule) {
            case SettingsRule::NoSettingsSection:
            case SettingsRule::NoCodePage:
                said = !codePageRight;
                break;
            case SettingsRule::NoLanguage:
                said = !languageRight;
                break;
            case SettingsRule::NoStringsSection:
                break;
        }
        if (!said) problems.push_back({0, SettingsRuleText(rule)});
    }
}

// The keys of [strings], or nothing when the reader rejects the file or it has no [strings].
std::optional<std::set<std::string>> StringKeys(std::string_view bytes) {
    LanguageFile file;
    if (!file.Parse(bytes)) return std::nullopt;
    const i18n::LanguageSection* strings = file.FindSection("strings");
    if (strings == nullptr) return std::nullopt;
    std::set<std::string> keys;
    for (const auto& [key, value] : strings->written) keys.emplace(key);
    return keys;
}

// Numeric keys in numeric order.
std::vector<std::string> InKeyOrder(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return keys;
}

}  // namespace

std::vector<Problem> CheckLanguageFile(std::string_view bytes, const FileRules& rules) {
    std::vector<Problem> problems;
    if (const auto line = FirstLineWithoutCrLf(bytes)) {
        problems.push_back({*line, "every line must end in CR LF"});
    }
    for (Problem& problem : CheckLines(bytes, rules.codePage)) {
        problems.push_back(std::move(problem));
    }
    LanguageFile file;
    const i18n::ReadResult read = file.Parse(bytes);
    if (const std::optional<Problem> rejected = WhyRejected(read, bytes)) {
        problems.push_back(*rejected);
    } else {
        CheckSettings(file, rules, problems);
    }
    SortByLine(problems);
    return problems;
}

std::vector<Problem> CheckLines(std::string_view bytes, std::int32_t codePage) {
    std::vector<Problem> problems;
    for (const Line& line : SplitLines(bytes)) {
        const Reading reading = ReadAlone(line.text);
        if (reading.kind == Reading::kEntry) {
            CheckValue(line, reading, codePage, problems);
        } else if (reading.kind == Reading::kNothing && !IsBlankOrComment(line.text)) {
            problems.push_back(
                {line.number, "neither comment, header nor key=value (the program ignores it)"});
        }
    }
    return problems;
}

std::optional<Problem> WhyRejected(const i18n::ReadResult& read, std::string_view bytes) {
    constexpr std::string_view kRejects = "; the program rejects the file";
    const std::size_t line = read.line;
    switch (read.rule) {
        case ReadRule::None:
            break;
        case ReadRule::HeaderWithoutName:
            return Problem{line, "bad section header" + std::string(kRejects)};
        case ReadRule::EntryBeforeHeader:
            return Problem{line, "entry before any [section]" + std::string(kRejects)};
        case ReadRule::RepeatedKey: {
            // The reader says where; the key is that line's, as the reader trims it.
            const std::vector<Line> lines = SplitLines(bytes);
            const std::string key =
                line >= 1 && line <= lines.size() ? ReadAlone(lines[line - 1].text).key : "";
            return Problem{line, "key " + key + " repeated in its section" + std::string(kRejects)};
        }
        case ReadRule::ReadFailed:
            return Problem{0, "a read failed before the end of the file" + std::string(kRejects)};
        case ReadRule::CouldNotOpen:
            return Problem{0, "the file cannot be opened" + std::string(kRejects)};
    }
    return std::nullopt;
}

std::vector<Problem> WhySettingsRefused(const i18n::LanguageFile& file) {
    std::vector<Problem> problems;
    for (const SettingsRule rule : i18n::ReadSettingsOrWhyNot(file).broken) {
        problems.push_back({0, SettingsRuleText(rule) + "; the program does not use the file"});
    }
    return problems;
}

std::vector<std::string> LineTexts(std::string_view bytes) {
    std::vector<std::string> texts;
    for (const Line& line : SplitLines(bytes)) texts.emplace_back(line.text);
    return texts;
}

std::vector<Problem> CheckTranslatedKeys(std::string_view original, std::string_view translation) {
    const auto originalKeys = StringKeys(original);
    if (!originalKeys || !StringKeys(translation)) {
        return {{0,
                 "keys not compared: the program cannot read the [strings] of this file or of the "
                 "original"}};
    }
    std::set<std::string> wanted = *originalKeys;
    for (std::string& key : BuiltInEnglishKeys()) wanted.insert(std::move(key));
    return CompareKeys(wanted, wanted, translation);
}

std::vector<Problem> CompareKeys(const std::set<std::string>& wanted,
                                 const std::set<std::string>& known, std::string_view translation) {
    const auto translatedKeys = StringKeys(translation);
    if (!translatedKeys) {
        return {{0, "keys not compared: the program cannot read the [strings] of this file"}};
    }
    std::vector<std::string> missing, unknown;
    std::set_difference(wanted.begin(), wanted.end(), translatedKeys->begin(),
                        translatedKeys->end(), std::back_inserter(missing));
    std::set_difference(translatedKeys->begin(), translatedKeys->end(), known.begin(), known.end(),
                        std::back_inserter(unknown));
    std::vector<Problem> problems;
    for (const std::string& key : InKeyOrder(missing)) {
        problems.push_back({0, "key " + key + " not translated"});
    }
    for (const std::string& key : InKeyOrder(unknown)) {
        problems.push_back({0, "key " + key + " unknown to the original"});
    }
    return problems;
}

std::vector<Problem> CheckOriginalKeys(std::string_view original) {
    const auto keys = StringKeys(original);
    std::vector<Problem> problems;
    for (const std::string& key : BuiltInEnglishKeys()) {
        if (keys && keys->contains(key)) {
            problems.push_back(
                {0, "leave out key " + key + "; its English text is built into the program"});
        }
    }
    return problems;
}

}  // namespace kestrove::lang

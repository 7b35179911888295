#include "tools/lang/LanguageFileReview.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "i18n/LanguageFile.h"
#include "i18n/Texts.h"
#include "tools/lang/LanguageFileChecks.h"

namespace kestrove::lang {

namespace {

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kUtf8CodePage = 65001;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE", kUtf16BeMark = "\xFE\xFF";
// How much of a file without a mark is looked at to tell UTF-16 by its NULs.
constexpr std::size_t kUtf16SniffUnits = 128;

struct Utf16 {
    bool bigEndian;
    bool marked;  // it starts with its byte order mark
};

// Whether `bytes` are UTF-16: they start with a UTF-16 byte order mark, or the start of the
// file has a NUL in every other byte. Not quite every one: a letter outside ASCII fills both
// bytes of its unit (and a rare one has its NUL on the other side), so half of the units will
// do, with the other side nearly free of NULs. A file in an ANSI code page has no NUL the
// program could make sense of, let alone so many.
std::optional<Utf16> Utf16Encoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeMark)) return Utf16{false, true};
    if (bytes.starts_with(kUtf16BeMark)) return Utf16{true, true};
    const std::size_t units = std::min(bytes.size() / 2, kUtf16SniffUnits);
    if (units < 2) return std::nullopt;
    std::size_t evenNuls = 0, oddNuls = 0;
    for (std::size_t i = 0; i < 2 * units; ++i) {
        if (bytes[i] == '\0') ++(i % 2 == 0 ? evenNuls : oddNuls);
    }
    if (2 * oddNuls >= units && 8 * evenNuls <= units) return Utf16{false, false};
    if (2 * evenNuls >= units && 8 * oddNuls <= units) return Utf16{true, false};
    return std::nullopt;
}

// The code page [settings] asks for, read as the program reads it; -1 for none.
std::int32_t DeclaredCodePage(std::string_view bytes) {
    i18n::LanguageFile file;
    file.Parse(bytes);  // what was read before a rejected line still counts
    const i18n::LanguageSection* settings = file.FindSection("settings");
    return settings ? i18n::GetInt(*settings, "CodePage", -1) : -1;
}

// UTF-16 text with each code unit outside ASCII as '?': enough to read [settings], which are
// ASCII in any file the program can use.
std::string AsciiOfUtf16(std::string_view bytes, const Utf16& encoding) {
    std::string text;
    for (std::size_t i = encoding.marked ? 2 : 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned unit = encoding.bigEndian ? (first << 8 | second) : (second << 8 | first);
        text += unit != 0 && unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return text;
}

// The program reads a file's bytes in an ANSI code page and makes nothing of UTF-16: every
// line would come out as noise, so the one thing worth saying is how to save it.
std::string Utf16Text(std::string_view bytes, const Utf16& encoding) {
    const std::string name = encoding.bigEndian ? "UTF-16 BE" : "UTF-16 LE";
    const std::int32_t codePage = DeclaredCodePage(AsciiOfUtf16(bytes, encoding));
    return "the file is " + name +
           (encoding.marked ? " (it starts with a " + name + " byte order mark)"
                            : std::string(" (every other byte of its start is NUL)")) +
           ", which the program cannot read; " +
           (codePage != -1
                ? "save it in code page " + std::to_string(codePage) + ", which its [settings] name"
                : std::string("save it in the code page of its language and name "
                              "that in [settings] CodePage"));
}

// The program reads a UTF-8 byte order mark as the first bytes of line 1: what that does to
// the line, and how to save the file instead. `rest` is the file after the mark.
std::string ByteOrderMarkText(std::string_view rest) {
    std::string text =
        "starts with a UTF-8 byte order mark, which the program reads as the first bytes of line 1";
    const std::string_view line = rest.substr(0, rest.find('\n'));
    i18n::LanguageFile alone;
    const std::size_t start = line.find_first_not_of(" \t");
    if (alone.Parse(line) && !alone.Sections().empty()) {
        text += ", so it does not see the header [" + alone.Sections().begin()->first + "] there";
    } else if (start != std::string_view::npos && (line[start] == ';' || line[start] == '#')) {
        text += ", so line 1 is no comment to it";
    }
    const std::int32_t codePage = DeclaredCodePage(rest);
    const bool beyondAscii = std::any_of(
        rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (beyondAscii && codePage != -1 && codePage != kUtf8CodePage) {
        return text + "; the mark says the file is UTF-8, but its [settings] name code page " +
               std::to_string(codePage) + ": save it in that code page, without the mark";
    }
    return text + "; save the file without the mark";
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The language identifier in a name the program would open ("Kestrove_" + decimal + ".lng",
// as Windows matches names: letters in any case), or nothing.
std::optional<std::int32_t> LanguageIdOfName(std::string_view name) {
    constexpr std::string_view kPrefix = "Kestrove_", kSuffix = ".lng";
    if (name.size() <= kPrefix.size() + kSuffix.size() ||
        !EqualsIgnoringCase(name.substr(0, kPrefix.size()), kPrefix) ||
        !EqualsIgnoringCase(name.substr(name.size() - kSuffix.size()), kSuffix)) {
        return std::nullopt;
    }
    const std::string_view digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // The program writes the identifier without leading zeros, as an unsigned 32-bit number.
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const unsigned long long value = std::stoull(std::string(digits));
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The keys of the program's texts a file with this language identifier must have.
std::set<std::string> WantedKeys(bool english) {
    std::set<std::string> keys;
    for (const i18n::Text& text : text::kAll) {
        if (!english || text.inEnglishFile) keys.insert(std::to_string(text.id));
    }
    return keys;
}

void CheckBytes(std::string_view bytes, std::int32_t codePage, const CodePageOpener& open,
                std::vector<Finding>& findings) {
    const std::unique_ptr<CodePage> decoder = open(codePage);
    if (!decoder) {
        findings.push_back({0, Severity::Warning,
                            "code page " + std::to_string(codePage) +
                                " is unknown here, so the bytes were not checked against it"});
        return;
    }
    const std::vector<std::string> lines = LineTexts(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto offset = decoder->FirstInvalidByte(lines[i]);
        if (!offset) continue;
        char byte[8];
        std::snprintf(byte, sizeof(byte), "0x%02X", static_cast<unsigned char>(lines[i][*offset]));
        findings.push_back({i + 1, Severity::Warning,
                            "column " + std::to_string(*offset + 1) + " (" + byte +
                                ") is not text in code page " + std::to_string(codePage)});
    }
}

void Add(std::vector<Finding>& findings, Severity severity, std::vector<Problem> problems) {
    for (Problem& p : problems) findings.push_back({p.line, severity, std::move(p.text)});
}

}  // namespace

Review ReviewLanguageFile(std::string_view bytes, std::string_view fileName,
                          const CodePageOpener& openCodePage) {
    std::vector<Finding> findings;
    const std::optional<std::int32_t> id = LanguageIdOfName(fileName);
    if (!id) {
        findings.push_back({0, Severity::Warning,
                            "the program opens only files named Kestrove_<language id>.lng, "
                            "such as Kestrove_2052.lng"});
    }
    if (const std::optional<Utf16> utf16 = Utf16Encoding(bytes)) {
        findings.push_back({0, Severity::Error, Utf16Text(bytes, *utf16)});
        return {Verdict::Rejected, std::move(findings)};
    }
    if (bytes.starts_with(kByteOrderMark)) {
        findings.push_back(
            {1, Severity::Warning, ByteOrderMarkText(bytes.substr(kByteOrderMark.size()))});
    }

    i18n::LanguageFile file;
    const i18n::ReadResult read = file.Parse(bytes);
    if (const std::optional<Problem> rejected = WhyRejected(read, bytes)) {
        findings.push_back({rejected->line, Severity::Error, rejected->text});
    } else {
        Add(findings, Severity::Error, WhySettingsRefused(file));
    }

    // The reader keeps what it read up to a rejected line, so a [settings] before it still
    // says which code page the file is meant to be in.
    const i18n::LanguageSection* settings = file.FindSection("settings");
    const std::int32_t codePage = settings ? i18n::GetInt(*settings, "CodePage", -1) : -1;
    Add(findings, Severity::Warning, CheckLines(bytes, codePage));
    if (codePage != -1) CheckBytes(bytes, codePage, openCodePage, findings);

    if (read && file.FindSection("strings") != nullptr) {
        const bool english = id == kEnglish;
        // The English file leaves the caption out; that it has it is said once, below.
        Add(findings, Severity::Warning,
            CompareKeys(WantedKeys(english), WantedKeys(false), bytes));
        if (english) Add(findings, Severity::Warning, CheckOriginalKeys(bytes));
    }

    SortByLine(findings);
    const bool rejected = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.severity == Severity::Error;
    });
    const Verdict verdict = rejected           ? Verdict::Rejected
                            : findings.empty() ? Verdict::Complete
                                               : Verdict::Usable;
    return {verdict, std::move(findings)};
}

}  // namespace kestrove::lang

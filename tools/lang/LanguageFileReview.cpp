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
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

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
    if (bytes.starts_with(kByteOrderMark)) {
        findings.push_back({1, Severity::Warning,
                            "starts with a UTF-8 byte order mark, which the program reads as "
                            "text; save the file without it"});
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

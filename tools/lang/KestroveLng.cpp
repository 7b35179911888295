// kestrove-lng: tells a translator whether Kestrove will use a language file, and what to fix.
//
//   kestrove-lng FILE...
//
// Prints each finding as "FILE:LINE: error|warning: text" ("FILE: ..." for the file as a
// whole), then one verdict line per file. Exit status: 0 when every file is usable and
// complete, 1 when one is usable with warnings, 2 when the program would reject one (and fall
// back to English), 64 for a wrong argument. Built for Linux (iconv) and for Windows
// (MultiByteToWideChar) from the same sources; only the code-page decoder differs.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "i18n/Texts.h"
#include "tools/lang/LanguageFileReview.h"

namespace {

using kestrove::lang::Review;
using kestrove::lang::Severity;
using kestrove::lang::Verdict;

// The usage text; the patterns it names are those the program's table of texts marks.
constexpr char kUsageBeforePatterns[] =
    "usage: kestrove-lng FILE...\n"
    "\n"
    "Checks Kestrove language files (Kestrove_<language id>.lng) with Kestrove's own reader:\n"
    "why Kestrove would reject a file (the line and the rule), identifiers missing or unknown\n"
    "to the English texts, the patterns ";
constexpr char kUsageAfterPatterns[] =
    " (exactly one %s each), and bytes that\n"
    "are not text in the code page the file declares. A file saved as UTF-16, which Kestrove\n"
    "cannot read, gets only that said, with the code page to save it in.\n"
    "\n"
    "Exit status: 0 usable and complete, 1 usable with warnings, 2 rejected (Kestrove falls\n"
    "back to English), 64 a wrong argument.\n";

std::string Usage() {
    std::vector<std::string> patterns;
    for (const kestrove::i18n::Text& text : kestrove::text::kAll) {
        if (text.oneStringPattern) patterns.push_back(std::to_string(text.id));
    }
    std::string usage = kUsageBeforePatterns;  // then "a", "a and b" or "a, b and c"
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (i > 0) usage += i + 1 == patterns.size() ? " and " : ", ";
        usage += patterns[i];
    }
    return usage + kUsageAfterPatterns;
}

constexpr int kExitUsage = 64;

std::optional<std::string> ReadFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

// The name without its folder, whichever separator the path uses.
std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Verdict Report(const char* path) {
    const std::optional<std::string> bytes = ReadFile(path);
    if (!bytes) {
        std::printf("%s: error: cannot read the file\n", path);
        std::printf("%s: rejected: Kestrove cannot read it and speaks English\n", path);
        return Verdict::Rejected;
    }
    const Review review = kestrove::lang::ReviewLanguageFile(*bytes, FileName(path),
                                                             kestrove::lang::OpenSystemCodePage);
    std::size_t warnings = 0;
    for (const auto& finding : review.findings) {
        const bool error = finding.severity == Severity::Error;
        warnings += error ? 0 : 1;
        if (finding.line != 0) {
            std::printf("%s:%lu: %s: %s\n", path, static_cast<unsigned long>(finding.line),
                        error ? "error" : "warning", finding.text.c_str());
        } else {
            std::printf("%s: %s: %s\n", path, error ? "error" : "warning", finding.text.c_str());
        }
    }
    switch (review.verdict) {
        case Verdict::Rejected:
            std::printf("%s: rejected: Kestrove ignores the file and speaks English\n", path);
            break;
        case Verdict::Usable:
            std::printf("%s: usable, %lu warning%s\n", path, static_cast<unsigned long>(warnings),
                        warnings == 1 ? "" : "s");
            break;
        case Verdict::Complete:
            std::printf("%s: usable and complete\n", path);
            break;
    }
    return review.verdict;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> paths;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            std::fputs(Usage().c_str(), stdout);
            return 0;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "kestrove-lng: unknown option; try kestrove-lng --help\n");
            return kExitUsage;
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "kestrove-lng: no file given; try kestrove-lng --help\n");
        return kExitUsage;
    }
    Verdict worst = Verdict::Complete;
    for (const char* path : paths) worst = std::max(worst, Report(path));
    return static_cast<int>(worst);
}

// check_language_file: runs the language-file checks (LanguageFileChecks.h) on one file for
// tools/lang/make_lang.sh, and prints each problem as "FILE:LINE: text" or "FILE: text".
//
//   check_language_file --code-page N --language NAME [--translates ORIGINAL] FILE
//
// NAME is given in the file's own code page. With --translates, FILE's [strings] keys are
// compared with those of ORIGINAL; without it, FILE is an original and leaves out the keys
// whose English text is built in. Exits 0 when the file is fit to ship, 1 when it is not,
// 2 on a usage error or a file that cannot be read.

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tools/lang/LanguageFileChecks.h"

namespace {

constexpr char kUsage[] =
    "usage: check_language_file --code-page N --language NAME [--translates ORIGINAL] FILE\n";

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Print(const std::string& path, const std::vector<kestrove::lang::Problem>& problems) {
    for (const auto& problem : problems) {
        std::cout << path;
        if (problem.line != 0) std::cout << ':' << problem.line;
        std::cout << ": " << problem.text << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::int32_t> codePage;
    std::optional<std::string> language, original, path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--code-page" && hasValue) {
            const std::string value = argv[++i];
            std::int32_t number = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            if (error != std::errc() || end != value.data() + value.size()) {
                std::cerr << "check_language_file: bad code page " << value << '\n' << kUsage;
                return 2;
            }
            codePage = number;
        } else if (arg == "--language" && hasValue) {
            language = argv[++i];
        } else if (arg == "--translates" && hasValue) {
            original = argv[++i];
        } else if (!arg.starts_with("--") && !path) {
            path = arg;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (!codePage || !language || !path) {
        std::cerr << kUsage;
        return 2;
    }

    const auto bytes = ReadFile(*path);
    if (!bytes) {
        std::cerr << "check_language_file: cannot read " << *path << '\n';
        return 2;
    }
    auto problems = kestrove::lang::CheckLanguageFile(*bytes, {*codePage, *language});
    Print(*path, problems);
    std::size_t count = problems.size();
    if (original) {
        const auto originalBytes = ReadFile(*original);
        if (!originalBytes) {
            std::cerr << "check_language_file: cannot read " << *original << '\n';
            return 2;
        }
        problems = kestrove::lang::CheckTranslatedKeys(*originalBytes, *bytes);
    } else {
        problems = kestrove::lang::CheckOriginalKeys(*bytes);
    }
    Print(*path, problems);
    count += problems.size();
    return count == 0 ? 0 : 1;
}

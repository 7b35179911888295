#pragma once
// The checks tools/lang/make_lang.sh runs on every language file before it ships. What counts
// as a header, an entry, a rejected file or a usable [settings] is decided by the program's
// own reader (i18n/LanguageFile.h), so the checks can never accept a file the tool rejects or
// read a line differently from it. On top of that they hold the files to the house rules the
// reader is lenient about: CR LF line ends, no line the reader silently skips, no stray
// blanks or control bytes, the % rules of the patterns, and no double-byte character whose
// second byte, a backslash, would start an escape with the byte after it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrove::lang {

// What one shipped file must declare in [settings]. `codePage` is also the code page its bytes
// are in, which says where double-byte characters are.
struct FileRules {
    std::int32_t codePage;
    std::string languageName;  // in that code page
};

struct Problem {
    std::size_t line;  // 1-based; 0 for the file as a whole
    std::string text;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// Every problem with the language file `bytes`, in file order, file-wide ones last. Empty when
// the file is fit to ship.
std::vector<Problem> CheckLanguageFile(std::string_view bytes, const FileRules& rules);

// The keys of a translation's [strings] against those of the original (English) file it
// translates: the same keys, plus the caption 102, which the original leaves out because its
// English text is built into the program. Both are given as file bytes.
std::vector<Problem> CheckTranslatedKeys(std::string_view original, std::string_view translation);

// What the original itself must obey about its keys: it leaves out 102.
std::vector<Problem> CheckOriginalKeys(std::string_view original);

}  // namespace kestrove::lang

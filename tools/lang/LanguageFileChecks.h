#pragma once
// The checks tools/lang/make_lang.sh runs on every language file before it ships. What counts
// as a header, an entry, a rejected file or a usable [settings] is decided by the program's
// own reader (i18n/LanguageFile.h), so the checks can never accept a file the tool rejects or
// read a line differently from it. On top of that they hold the files to the house rules the
// reader is lenient about: CR LF line ends, no line the reader silently skips, no stray
// blanks or control bytes, the % rules of the patterns, and no double-byte character whose
// second byte, a backslash, would start an escape with the byte after it. What each text must
// hold (a pattern's one %s, a heading's last blank, whether the English file has it) comes
// from the program's table of texts (i18n/Texts.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrove::i18n {
class LanguageFile;
struct ReadResult;
}  // namespace kestrove::i18n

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
// translates: the same keys, plus those the original leaves out because their English text is
// built into the program (the caption). Both are given as file bytes.
std::vector<Problem> CheckTranslatedKeys(std::string_view original, std::string_view translation);

// What the original itself must obey about its keys: it leaves out the texts whose English is
// built into the program.
std::vector<Problem> CheckOriginalKeys(std::string_view original);

// The pieces of the checks above, for the translators' checker (LanguageFileReview.h).

// The [strings] keys of `translation`: each of `wanted` it lacks, then each it has that is not
// `known`.
std::vector<Problem> CompareKeys(const std::set<std::string>& wanted,
                                 const std::set<std::string>& known, std::string_view translation);

// What the checks find line by line, whatever the file declares: values (blanks, control
// bytes, the % rules, escapes the double-byte characters of `codePage` would start) and lines
// the program silently skips.
std::vector<Problem> CheckLines(std::string_view bytes, std::int32_t codePage);

// Where and why the program's reader rejected `bytes`, from what its Parse said of them
// (`read`); nothing when it read them to the end.
std::optional<Problem> WhyRejected(const i18n::ReadResult& read, std::string_view bytes);

// Why the program does not use a file its reader read, one problem for each rule of
// ReadSettings it breaks; empty when it uses it.
std::vector<Problem> WhySettingsRefused(const i18n::LanguageFile& file);

// The text of each line as the reader splits the file, line 1 first.
std::vector<std::string> LineTexts(std::string_view bytes);

// File order, with what concerns the whole file (line 0) last; `T` has a `line`.
template <typename T>
void SortByLine(std::vector<T>& items) {
    std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) {
        return (a.line == 0 ? SIZE_MAX : a.line) < (b.line == 0 ? SIZE_MAX : b.line);
    });
}

}  // namespace kestrove::lang

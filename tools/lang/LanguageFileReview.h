#pragma once
// What a translator needs to hear about a language file before the program silently falls
// back to English: why the program would reject it (the line and the rule), the identifiers
// it lacks or that the program never asks for, patterns that would print wrongly, and bytes
// that are not text in the code page the file declares. Everything the program itself decides
// is asked of its own reader (LanguageFileChecks.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrove::lang {

// Decoding in one Windows code page, as the system at hand knows it.
class CodePage {
  public:
    virtual ~CodePage() = default;
    // The offset of the first byte of `bytes` that does not start a whole, valid character,
    // or nothing when all of them decode.
    virtual std::optional<std::size_t> FirstInvalidByte(std::string_view bytes) = 0;
};

// The decoder for a code page identifier, or nullptr when this system does not know it.
using CodePageOpener = std::function<std::unique_ptr<CodePage>(std::int32_t id)>;

// The system's own: iconv on Linux (tools/lang/posix), MultiByteToWideChar on Windows
// (tools/lang/win32).
std::unique_ptr<CodePage> OpenSystemCodePage(std::int32_t id);

enum class Severity { Warning, Error };

struct Finding {
    std::size_t line;  // 1-based; 0 for the file as a whole
    Severity severity;
    std::string text;

    friend bool operator==(const Finding&, const Finding&) = default;
};

// Also the checker's exit status.
enum class Verdict {
    Complete = 0,  // the program uses the file and it has every text
    Usable = 1,    // the program uses it, with the warnings found
    Rejected = 2,  // the program falls back to English
};

struct Review {
    Verdict verdict;
    std::vector<Finding> findings;  // in file order, file-wide ones last
};

// Reviews the language file `bytes` called `fileName` (no folder). The file named
// Kestrove_1033.lng is the English one, held to the texts built into the program less those
// the English file leaves out (the caption); any other is a translation and must have every
// text the program asks for. A file saved as UTF-16 gets one error, naming its encoding and the
// code page to save it in, and nothing about its lines, which the program cannot read at all.
Review ReviewLanguageFile(std::string_view bytes, std::string_view fileName,
                          const CodePageOpener& openCodePage);

}  // namespace kestrove::lang

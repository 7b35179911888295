// libFuzzer target for the language-file reader: arbitrary bytes through Parse and the lookups
// the program makes after a load (ReadSettings, GetInt), and through Unescape. Besides the
// sanitizers, a few cheap oracles: parsing is deterministic, a rejection names the line that
// breaks the rule (the lines before it are read, the line itself is not), settings come with no
// reason against them or with reasons and no settings, Unescape never lengthens a value and
// leaves one without backslashes as it is, and Load of a file gives what Parse of its bytes
// gives, with the input placed where Load's pieces cut it.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "i18n/LanguageFile.h"
#include "i18n/Unescape.h"

namespace {

using namespace kestrove::i18n;

// Load reads its file in pieces of this size (LanguageFile.cpp). If that changes, the Load
// oracle still holds; only its inputs stop landing on a piece's end.
constexpr std::size_t kPieceSize = 64 * 1024;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "language_fuzz: %s\n", what);
    std::abort();
}

bool SameSections(const LanguageFile& a, const LanguageFile& b) {
    return std::ranges::equal(a.Sections(), b.Sections(), [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.name == y.second.name &&
               x.second.written == y.second.written;
    });
}

// One scratch file per fuzzing process, removed when the process ends normally.
struct ScratchFile {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("kestrove-fuzz-" + std::to_string(getpid()) + ".lng"))
                           .string();
    ~ScratchFile() { std::remove(path.c_str()); }
};

// Writes the input behind a comment line so that the first piece ends inside it, `cut` bytes
// in. When `longLine` is set the comment has no line end and joins the input's first line,
// which then outgrows the first piece.
void CheckLoadAgainstParse(std::string_view input, std::size_t cut, bool longLine) {
    static const ScratchFile scratch;
    std::string bytes = longLine ? std::string(2 * kPieceSize - cut, ';')
                                 : std::string(kPieceSize - cut - 1, ';') + '\n';
    bytes += input;
    std::FILE* out = std::fopen(scratch.path.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        Broken("cannot write the scratch file");
    }
    LanguageFile parsed;
    LanguageFile loaded;
    if (loaded.Load(scratch.path) != parsed.Parse(bytes) || !SameSections(loaded, parsed)) {
        Broken("Load differs from Parse of the same bytes");
    }
}

// A rejection at line `line` (1-based): the bytes before that line read to the end, and the
// bytes through it are rejected just as the whole input is.
void CheckRejectedLine(std::string_view bytes, const ReadResult& result) {
    std::size_t start = 0;
    for (std::size_t line = 1; line < result.line; ++line) {
        start = bytes.find('\n', start);
        if (start == std::string_view::npos) Broken("a rejection names a line past the end");
        ++start;
    }
    if (start == bytes.size()) Broken("a rejection names a line past the end");
    const std::size_t feed = bytes.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? bytes.size() : feed + 1;
    LanguageFile prefix;
    if (!prefix.Parse(bytes.substr(0, start))) Broken("the lines before a rejected one fail");
    if (prefix.Parse(bytes.substr(0, end)) != result) {
        Broken("the bytes through the rejected line read differently from the whole");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    LanguageFile file;
    const ReadResult read = file.Parse(bytes);
    LanguageFile again;
    if (again.Parse(bytes) != read || !SameSections(file, again)) {
        Broken("two parses of the same bytes differ");
    }
    if (read.rule == ReadRule::ReadFailed || read.rule == ReadRule::CouldNotOpen) {
        Broken("Parse says it could not read");
    }
    if (read) {
        if (read.line != 0) Broken("a file read to the end names a line");
    } else {
        CheckRejectedLine(bytes, read);
    }

    const SettingsReading settings = ReadSettingsOrWhyNot(file);
    if (settings.settings.has_value() == !settings.broken.empty()) {
        Broken("settings and reasons against them disagree");
    }
    for (const auto& [name, section] : file.Sections()) {
        if (section.name != name) Broken("a section's name differs from its key");
        for (const auto& entry : section.written) (void)GetInt(section, entry.first, -1);
        (void)GetInt(section, "CodePage", -1);
    }

    const std::string unescaped = Unescape(bytes);
    if (unescaped.size() > bytes.size()) Broken("Unescape lengthened its input");
    if (bytes.find('\\') == std::string_view::npos && unescaped != bytes) {
        Broken("Unescape changed an input without backslashes");
    }

    // Writing a file per input is slow, so only one input in eight takes this path. Which ones,
    // and where the cut falls, follow from the input, so that a crash replays.
    if (size % 8 == 0) {
        const std::size_t cut =
            std::hash<std::string_view>{}(bytes) % std::min(size + 1, kPieceSize);
        CheckLoadAgainstParse(bytes, cut, size % 16 == 0);
    }
    return 0;
}

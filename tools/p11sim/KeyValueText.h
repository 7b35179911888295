#pragma once
// The simulator's two files (configuration and token state) are lines of key=value text that
// tests and people write by hand and that anything may have scribbled over. Parsing works on
// text already in memory, so the reading side alone decides how much is read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrove::p11sim {

// No file of ours is ever this large; anything beyond it is not read.
inline constexpr std::size_t kMaxFileBytes = 64 * 1024;

struct Entry {
    std::string_view key;    // without surrounding blanks; never empty
    std::string_view value;  // everything after the first '=', a trailing CR removed
};

// The entries of `text` in file order. A line counts when it has a '=' after a non-empty key;
// blank lines, lines starting with '#' (after blanks) and lines without '=' are skipped.
// Lines end at LF; a CR before it is dropped. The views point into `text`.
std::vector<Entry> ParseEntries(std::string_view text);

// A decimal or 0x-prefixed hexadecimal number, blanks around it allowed; nothing when the
// text is anything else or the number exceeds `max`.
std::optional<std::uint64_t> ParseNumber(std::string_view text, std::uint64_t max = UINT64_MAX);

// Values are stored escaped so that one value always stays on one line: backslash, control
// bytes and DEL become \\, \n, \r, \t or \xHH; every other byte (UTF-8, GBK) is kept as is.
// `extra` names further bytes to write as \xHH (a separator inside the value).
std::string Escape(std::string_view raw, std::string_view extra = {});
// The inverse of Escape. An escape it does not know is kept literally, backslash included.
std::string Unescape(std::string_view escaped);

}  // namespace kestrove::p11sim

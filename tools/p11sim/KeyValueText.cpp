/*
 * Turns the simulator's key=value text into entries and numbers, and escapes values so each stays
 * on one line. ParseEntries splits text into lines and keys, ParseNumber reads a value as a
 * bounded unsigned number, and Unescape reverses Escape. Entries are views into the caller's text,
 * so that text must outlive them.
 */
#include "tools/p11sim/KeyValueText.h"

#include <charconv>

namespace kestrove::p11sim {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<Entry> ParseEntries(std::string_view text) {
    std::vector<Entry> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no LF left, the rest of the text is taken as the last line, so a final line needs
        // no terminator and the loop then ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::string_view content = Trim(line);
        if (content.empty() || content.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        if (key.empty()) continue;
        // Only the key is trimmed: "a = 1 " gives key "a" and value " 1 ", so readers of the value
        // trim it themselves (ParseNumber does).
        entries.push_back({key, line.substr(equals + 1)});
    }
    return entries;
}

std::optional<std::uint64_t> ParseNumber(std::string_view text, std::uint64_t max) {
    text = Trim(text);
    int base = 10;
    // Needs more than two bytes, so a bare "0x" stays decimal; from_chars then stops at 'x' and
    // the end check refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars would take a sign for us; a result code is never negative.
    if (text.empty() || HexDigit(text.front()) < 0) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Overflow past UINT64_MAX, trailing bytes such as "12z", or a value over max all give
    // nothing: "0x1F" with max 16 reads 31 and is refused.
    if (error != std::errc() || end != text.data() + text.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

std::string Escape(std::string_view raw, std::string_view extra) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(raw.size());
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (byte < 0x20 || byte == 0x7f || extra.find(c) != std::string_view::npos) {
            escaped += "\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xf];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string Unescape(std::string_view escaped) {
    std::string raw;
    raw.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == escaped.size()) {
            raw += c;
            continue;
        }
        const char next = escaped[i + 1];
        if (next == '\\') {
            raw += '\\';
        } else if (next == 'n') {
            raw += '\n';
        } else if (next == 'r') {
            raw += '\r';
        } else if (next == 't') {
            raw += '\t';
        } else if (next == 'x' && i + 3 < escaped.size() && HexDigit(escaped[i + 2]) >= 0 &&
                   HexDigit(escaped[i + 3]) >= 0) {
            raw += static_cast<char>(HexDigit(escaped[i + 2]) * 16 + HexDigit(escaped[i + 3]));
            i += 2;
        } else {
            raw += c;  // unknown: the backslash stays, the next byte is read on its own
            continue;
        }
        // Steps past the escape letter; the loop's own increment then moves to the next byte.
        ++i;
    }
    return raw;
}

}  // namespace kestrove::p11sim

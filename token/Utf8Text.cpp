/*
 * Turns text from a certificate name or a Windows UTF-16 string into well-formed UTF-8, and masks
 * control characters for display. Every decoding path ends in AppendUtf8, which writes a single
 * code point. Utf8FromBytes picks the reader by encoding: UTF-8 is checked byte by byte, UTF-16
 * goes through the shared surrogate-pairing loop that Utf8FromUtf16 also uses, and UTF-32 and
 * Latin-1 are read one value at a time. Anything that is not a character becomes U+FFFD.
 */
#include "token/Utf8Text.h"

#include <cstddef>
#include <cstdint>

namespace kestrove::token {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes one code point as 1 to 4 bytes, chosen by its range; U+00E9 becomes C3 A9. Callers pass
// only values up to U+10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Copies well-formed UTF-8 and replaces the rest. The ranges of the first continuation byte
// after E0, ED, F0 and F4 are what rule out overlong forms, surrogates and values above
// U+10FFFF; every other continuation byte is 80 to BF.
std::string Utf8FromUtf8(std::span<const unsigned char> bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // A length of 0 marks a byte that cannot begin a character: 80 to C1 or F5 to FF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the first continuation byte's range
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        // Counts the lead byte as found, then stops at the first byte that does not fit or at the
        // end of the input.
        std::size_t good = length == 0 ? 0 : 1;  // bytes of the sequence found so far
        while (good > 0 && good < length && i + good < bytes.size()) {
            const unsigned char next = bytes[i + good];
            const bool fits =
                good == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
            if (!fits) break;
            ++good;
        }
        if (length != 0 && good == length) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), length);
            i += length;
        } else {
            AppendUtf8(out, kReplacement);
            // A broken run is replaced once and skipped whole. For E1 80 41, good reaches 2, so
            // one U+FFFD covers E1 80 and 41 is then copied as 'A'. A lone bad lead byte skips
            // just itself.
            i += good == 0 ? 1 : good;
        }
    }
    return out;
}

// UTF-16 code units from wherever they come, pairing surrogates.
template <typename Unit>
std::string Utf8FromUnits(std::size_t count, Unit unitAt) {
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const char32_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // A high surrogate with no low one after it, or at the end, and any low surrogate that was
        // not paired, becomes U+FFFD.
        AppendUtf8(out, IsSurrogate(unit) ? kReplacement : unit);
    }
    return out;
}

}  // namespace

std::string Utf8FromBytes(TextEncoding encoding, std::span<const unsigned char> bytes) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return Utf8FromUtf8(bytes);
        case TextEncoding::Utf16BigEndian: {
            std::string out = Utf8FromUnits(bytes.size() / 2, [&](std::size_t i) {
                // Units are read big-endian from bytes 2i and 2i+1.
                return static_cast<char32_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
            });
            // A trailing odd byte has no unit, so it adds one U+FFFD.
            if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
            return out;
        }
        case TextEncoding::Utf32BigEndian: {
            std::string out;
            for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                const std::uint32_t c = std::uint32_t{bytes[i]} << 24 |
                                        std::uint32_t{bytes[i + 1]} << 16 |
                                        std::uint32_t{bytes[i + 2]} << 8 | bytes[i + 3];
                const bool character = c <= 0x10FFFF && !IsSurrogate(c);
                AppendUtf8(out, character ? static_cast<char32_t>(c) : kReplacement);
            }
            if (bytes.size() % 4 != 0) AppendUtf8(out, kReplacement);
            return out;
        }
        case TextEncoding::Latin1: {
            std::string out;
            // Each byte's value is its code point, so E9 becomes C3 A9.
            for (unsigned char byte : bytes) AppendUtf8(out, byte);
            return out;
        }
    }
    // Reached only for a value that no case names; the result is empty.
    return {};
}

std::string Utf8FromUtf16(std::u16string_view units) {
    return Utf8FromUnits(units.size(), [&](std::size_t i) { return char32_t{units[i]}; });
}

std::string ControlsShown(std::string_view utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // Continuation and lead bytes are all 0x80 or above, so this matches only real C0 controls
        // and DEL.
        if (byte < 0x20 || byte == 0x7F) {
            shown += '?';
        } else if (byte == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            shown += '?';  // U+0080 to U+009F
            ++i;
        } else {
            shown += utf8[i];
        }
    }
    return shown;
}

}  // namespace kestrove::token

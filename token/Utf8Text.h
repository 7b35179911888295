#pragma once
// The text of a certificate's name as valid UTF-8, whatever the certificate holds. Names are
// shown in the dialog and written into the JSON report, and a certificate can put any bytes in
// them: every sequence that is not a character of its encoding becomes one U+FFFD (the
// replacement character), so no invalid UTF-8 ever leaves here. Both certificate decoders
// convert through these, so the same bytes read the same on Linux and on Windows.

#include <span>
#include <string>
#include <string_view>

namespace kestrove::token {

// How the bytes of a name's value encode its characters.
enum class TextEncoding {
    Utf8,            // UTF8String
    Utf16BigEndian,  // BMPString (surrogate pairs are read, as Windows does)
    Utf32BigEndian,  // UniversalString
    Latin1,          // the 8-bit strings: Printable, IA5, Numeric, Visible, Teletex (T61)...
};

// Valid UTF-8 for `bytes`. An invalid UTF-8 sequence is replaced by one U+FFFD for each longest
// run of its bytes that could have begun a character (so FF AB is two); an overlong form, a
// surrogate or a code point above U+10FFFF counts as invalid. A lone surrogate of UTF-16, a
// UTF-32 value that is no character, and bytes left over at the end (an odd BMPString) each
// become one U+FFFD. Latin-1 cannot fail: each byte is the character of that number.
std::string Utf8FromBytes(TextEncoding encoding, std::span<const unsigned char> bytes);

// Valid UTF-8 for UTF-16 code units in the machine's order (what Windows hands out).
std::string Utf8FromUtf16(std::u16string_view units);

// `utf8` (valid UTF-8) with every control character, C0, DEL or C1 (U+0080 to U+009F), as
// '?', so that a text a token or a certificate chose stays on its line in the dialog and in a
// log.
std::string ControlsShown(std::string_view utf8);

}  // namespace kestrove::token

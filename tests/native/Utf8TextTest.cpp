// Certificate names as valid UTF-8, whatever bytes the certificate holds: both decoders
// convert through these, so what is replaced, and by how many U+FFFD, is decided here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "token/Utf8Text.h"

namespace kestrove::token {
namespace {

#define FFFD "\uFFFD"  // one replacement character, U+FFFD

TEST(Utf8Text, EachEncodingToValidUtf8) {
    struct Case {
        TextEncoding encoding;
        std::vector<unsigned char> bytes;
        std::string text;
    };
    using E = TextEncoding;
    const Case kCases[] = {
        {E::Utf8, {}, ""},
        {E::Utf8, {'A', 'l', 'i', 'c', 'e'}, "Alice"},
        {E::Utf8,
         {0x5A, 0x6F, 0xC3, 0xAB, 0x20, 0xE7, 0x8E, 0x8B, 0x20, 0xF0, 0x9F, 0x98, 0x80},
         "Zoë 王 😀"},
        // NULs are characters; what a name makes of them is the name's business.
        {E::Utf8, {'a', 0x00, 'b'}, std::string("a\0b", 3)},
        // One replacement for each longest run of bytes that could have begun a character.
        {E::Utf8, {0xFF}, FFFD},
        {E::Utf8, {'Z', 'o', 0xFF, 0xAB, ' '}, "Zo" FFFD FFFD " "},
        {E::Utf8, {0x80}, FFFD},
        {E::Utf8, {0xE7, 0x8E}, FFFD},
        {E::Utf8, {0xE7, 0x8E, 'A'}, FFFD "A"},
        {E::Utf8, {0xF0, 0x9F, 0x98}, FFFD},
        // Overlong forms, a surrogate, beyond U+10FFFF: no first byte fits the second.
        {E::Utf8, {0xC0, 0xAF}, FFFD FFFD},
        {E::Utf8, {0xE0, 0x80, 0xAF}, FFFD FFFD FFFD},
        {E::Utf8, {0xED, 0xA0, 0x80}, FFFD FFFD FFFD},
        {E::Utf8, {0xF4, 0x90, 0x80, 0x80}, FFFD FFFD FFFD FFFD},
        {E::Utf8, {0xF5, 'x'}, FFFD "x"},
        // The edges that are characters.
        {E::Utf8, {0xED, 0x9F, 0xBF, 0xF4, 0x8F, 0xBF, 0xBF}, "\uD7FF\U0010FFFF"},

        {E::Utf16BigEndian, {0x00, 0x41, 0x00, 0xEB, 0x73, 0x8B}, "Aë王"},
        {E::Utf16BigEndian, {0xD8, 0x3D, 0xDE, 0x00}, "😀"},
        {E::Utf16BigEndian, {0xD8, 0x3D}, FFFD},
        {E::Utf16BigEndian, {0xD8, 0x3D, 0x00, 0x41}, FFFD "A"},
        {E::Utf16BigEndian, {0xDE, 0x00, 0xD8, 0x3D}, FFFD FFFD},
        {E::Utf16BigEndian, {0x00, 0x41, 0x00}, "A" FFFD},

        {E::Utf32BigEndian, {0x00, 0x00, 0x00, 0x41, 0x00, 0x01, 0xF6, 0x00}, "A😀"},
        {E::Utf32BigEndian, {0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0xD8, 0x00}, FFFD FFFD},
        {E::Utf32BigEndian, {0x80, 0x00, 0x00, 0x41}, FFFD},
        {E::Utf32BigEndian, {0x00, 0x00, 0x00, 0x41, 0x00}, "A" FFFD},

        // Every byte is the character of its number.
        {E::Latin1, {0x5A, 0x6F, 0xEB}, "Zoë"},
        {E::Latin1, {0x80, 0xFF}, "\u0080ÿ"},
    };
    for (const Case& c : kCases) {
        const std::string text = Utf8FromBytes(c.encoding, c.bytes);
        EXPECT_EQ(text, c.text) << "encoding " << static_cast<int>(c.encoding) << ", bytes "
                                << ::testing::PrintToString(c.bytes);
    }
}

TEST(Utf8Text, Utf16InTheMachinesOrder) {
    EXPECT_EQ(Utf8FromUtf16(u"Zoë 王"), "Zoë 王");
    EXPECT_EQ(Utf8FromUtf16(u"\U0001F600"), "😀");
    const char16_t loneHigh[] = {0xD800, u'o', 0};
    const char16_t loneLow[] = {0xDC00, 0};
    EXPECT_EQ(Utf8FromUtf16(loneHigh), FFFD "o");
    EXPECT_EQ(Utf8FromUtf16(loneLow), FFFD);
    EXPECT_EQ(Utf8FromUtf16(std::u16string_view(u"a\0b", 3)), std::string("a\0b", 3));
}

#undef FFFD

}  // namespace
}  // namespace kestrove::token

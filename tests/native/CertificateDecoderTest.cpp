// What the decoders share: which bytes reach the platform's library, and the text made of what
// it read (the names, the serial number). A decoder whose "library" hands back given contents
// shows it without a certificate; the real libraries are held to the certificate table in
// GnuTlsCertificateDecoderTest.cpp and, under Wine, CryptoApiCertificateDecoderTest.cpp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "token/CertificateDates.h"
#include "token/CertificateDecoder.h"

namespace kestrove::token {
namespace {

// Stands in for the platform library. Read hands back whatever contents the test set and returns
// reads. It counts its calls, so a test can see whether Decode let the bytes through to the
// library.
class GivenContentsDecoder final : public CertificateDecoder {
  public:
    CertificateContents contents;
    bool reads = true;
    // Mutable because Read is const. A count of zero after Decode means the byte check refused the
    // input before any library call.
    mutable int reads_called = 0;

  protected:
    bool Read(std::span<const unsigned char>, CertificateContents& out) const override {
        ++reads_called;
        out = contents;
        return reads;
    }
};

// The smallest bytes that reach the library.
const std::vector<unsigned char> kOneElement = {0x30, 0x00};

// Builds one name attribute. rdn is the index of the RDN it belongs to, and attributes sharing an
// index form one multi-valued RDN.
NameAttribute A(const char* type, std::string value, std::size_t rdn) {
    return {type, std::move(value), rdn};
}
// Dotted type numbers whose short names the expected texts below show: C, O, OU, L, CN and UID.
const char kC[] = "2.5.4.6", kO[] = "2.5.4.10", kOU[] = "2.5.4.11", kL[] = "2.5.4.7";
const char kCN[] = "2.5.4.3", kUID[] = "0.9.2342.19200300.100.1.1";

// Decode passes bytes on only when they are exactly one DER SEQUENCE with a definite length that
// matches the bytes given.
TEST(CertificateDecoder, OnlyOneWholeDerSequenceReachesTheLibrary) {
    struct Case {
        std::vector<unsigned char> bytes;
        bool reaches;
    };
    // In the long length form, the first length byte's low bits give the number of length bytes.
    // So 0x82 0x00 0x02 means two content bytes follow. Five length bytes, or a length beyond the
    // bytes given, are refused.
    const Case kCases[] = {
        {{}, false},
        {{0x30}, false},
        {{0x30, 0x00}, true},
        {{0x30, 0x03, 1, 2, 3}, true},
        {{0x30, 0x03, 1, 2}, false},        // cut short
        {{0x30, 0x03, 1, 2, 3, 4}, false},  // a byte after its end
        {{0x31, 0x00}, false},              // a SET, not a SEQUENCE
        {{0x30, 0x80, 0x00, 0x00}, false},  // the indefinite length is not DER
        // Lengths in one to four bytes; whether one is minimal is the library's to judge.
        {{0x30, 0x81, 0x02, 1, 2}, true},
        {{0x30, 0x82, 0x00, 0x02, 1, 2}, true},
        {{0x30, 0x84, 0x00, 0x00, 0x00, 0x01, 9}, true},
        {{0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 9}, false},
        {{0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, false},  // claims 4 GiB
        {{0x30, 0x82, 0x01}, false},                    // its length cut short
    };
    // A fresh decoder per case keeps each call count separate.
    for (const Case& c : kCases) {
        GivenContentsDecoder decoder;
        CertificateFields fields;
        // Refused input must come back as NotACertificate without the library being called, so
        // reads_called must stay zero.
        const DecodeResult result = decoder.Decode(c.bytes, fields);
        EXPECT_EQ(decoder.reads_called, c.reaches ? 1 : 0) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(result, c.reaches ? DecodeResult::Decoded : DecodeResult::NotACertificate)
            << ::testing::PrintToString(c.bytes);
    }
}

// Decode formats what Read returned. Subject and issuer become text, the serial's leading zero
// byte is dropped and the rest shown as uppercase hex, and the two times become validFrom and
// validTo.
TEST(CertificateDecoder, WhatTheLibraryReadBecomesTheFields) {
    GivenContentsDecoder decoder;
    decoder.contents.subject = {A(kC, "DE", 0), A(kCN, "Alice", 1)};
    decoder.contents.issuer = {A(kCN, "Kestrove Test CA", 0)};
    decoder.contents.serial = {0x00, 0xC0, 0xFF, 0xEE};
    decoder.contents.notBefore = UtcTime{std::chrono::seconds{1709280000}};
    decoder.contents.notAfter = UtcTime{std::chrono::seconds{2524608000}};
    CertificateFields fields;
    ASSERT_EQ(decoder.Decode(kOneElement, fields), DecodeResult::Decoded);
    EXPECT_EQ(fields.subject, "Alice");
    EXPECT_EQ(fields.issuer, "Kestrove Test CA");
    EXPECT_EQ(fields.serial, "C0FFEE");
    EXPECT_EQ(FormatUtcTime(fields.validFrom), "2024-03-01T08:00:00Z");
    EXPECT_EQ(FormatUtcTime(fields.validTo), "2050-01-01T00:00:00Z");
}

// Read still writes its contents but returns false. The expected "before" shows that Decode then
// copies nothing into the caller's fields.
TEST(CertificateDecoder, ARefusalOfTheLibraryLeavesTheFieldsAlone) {
    GivenContentsDecoder decoder;
    decoder.contents.subject = {A(kCN, "Alice", 0)};
    decoder.reads = false;
    CertificateFields fields;
    fields.subject = "before";
    EXPECT_EQ(decoder.Decode(kOneElement, fields), DecodeResult::NotACertificate);
    EXPECT_EQ(fields.subject, "before");
}

TEST(CertificateDecoder, NameIsTheMostSpecificCommonNameOrTheWholeName) {
    struct Case {
        const char* what;
        std::vector<NameAttribute> name;
        std::string text;
    };
    // The text is the last common name that is non-empty once trailing NULs are dropped. Without
    // one, the whole name is written from its highest RDN index down. Attributes of one RDN are
    // joined by + in their given order, RDNs are joined by commas, and reserved characters are
    // escaped with a backslash.
    const Case kCases[] = {
        {"nobody", {}, ""},
        {"a common name among others",
         {A(kC, "DE", 0), A(kO, "Kestrove", 1), A(kCN, "Alice Example", 2)},
         "Alice Example"},
        {"the last common name, also inside a multi-valued RDN",
         {A(kCN, "First", 0), A(kCN, "Second", 1), A(kUID, "u1", 1)},
         "Second"},
        {"shown as it is: nothing is escaped in a common name",
         {A(kCN, "Kestrove, Test +1 #", 0)},
         "Kestrove, Test +1 #"},
        {"an empty common name names no one",
         {A(kO, "Kestrove", 0), A(kCN, std::string("\0", 1), 1)},
         "CN=,O=Kestrove"},
        {"the whole name from its most specific RDN",
         {A(kC, "DE", 0), A(kO, "Kestrove Test", 1), A(kOU, "Help Desk", 2)},
         "OU=Help Desk,O=Kestrove Test,C=DE"},
        {"a multi-valued RDN in the certificate's order",
         {A(kC, "DE", 0), A(kL, "München", 1), A(kOU, "Help Desk", 1)},
         "L=München+OU=Help Desk,C=DE"},
        {"the reserved characters escaped",
         {A(kO, "a,b+c\"d\\e<f>g;h=i#j", 0)},
         "O=a\\,b\\+c\\\"d\\\\e\\<f\\>g\\;h=i#j"},
        {"a leading blank or #, a trailing blank",
         {A(kO, " x ", 0), A(kOU, "#1", 1), A(kOU, "  ", 2)},
         "OU=\\ \\ ,OU=\\#1,O=\\ x\\ "},
        {"short types and dotted numbers",
         {A("0.9.2342.19200300.100.1.25", "org", 0), A(kUID, "u", 1), A("2.5.4.5", "123", 2),
          A("1.2.840.113549.1.9.1", "a@b.example", 3), A("2.5.4.8", "Bayern", 4),
          A("2.5.4.9", "Hauptstr. 1", 5), A("1.2.3.4", "other", 6)},
         "1.2.3.4=other,STREET=Hauptstr. 1,ST=Bayern,emailAddress=a@b.example,"
         "serialNumber=123,UID=u,DC=org"},
        // Nothing a certificate holds breaks the line it is shown on.
        {"control characters as ?",
         {A(kCN,
            "tab\there\nnew\x7F"
            "c1\xC2\x85"
            "nbsp\xC2\xA0.",
            0)},
         "tab?here?new?c1?nbsp\xC2\xA0."},
        {"trailing NULs dropped, one inside shown",
         {A(kO, std::string("a\0b\0\0", 5), 0), A(kCN, std::string("Alice\0", 6), 1)},
         "Alice"},
        {"trailing NULs dropped in the whole name too",
         {A(kO, std::string("a\0b \0\0", 6), 0)},
         "O=a?b\\ "},
    };
    // Subject and issuer go through the same formatting, so each case checks both.
    for (const Case& c : kCases) {
        GivenContentsDecoder decoder;
        decoder.contents.subject = c.name;
        decoder.contents.issuer = c.name;
        CertificateFields fields;
        ASSERT_EQ(decoder.Decode(kOneElement, fields), DecodeResult::Decoded) << c.what;
        EXPECT_EQ(fields.subject, c.text) << c.what;
        EXPECT_EQ(fields.issuer, c.text) << c.what;
    }
}

TEST(CertificateDecoder, SerialIsTheNumbersHexDigits) {
    struct Case {
        std::vector<unsigned char> serial;
        const char* text;
    };
    // Leading zero bytes are dropped but at least one byte is kept: 00 00 01 shows as 01 and 00 00
    // as 00. An empty serial gives empty text.
    const Case kCases[] = {
        {{0x7F}, "7F"},
        {{0x00}, "00"},
        {{0x00, 0x00}, "00"},
        {{0x00, 0x80}, "80"},  // the sign byte DER adds
        {{0x00, 0x00, 0x01}, "01"},
        {{0x0A, 0xBC, 0xDE}, "0ABCDE"},
        {{0x10, 0x01}, "1001"},
        {{}, ""},
    };
    // Only the serial varies; the other contents stay default, which Decode still accepts.
    for (const Case& c : kCases) {
        GivenContentsDecoder decoder;
        decoder.contents.serial = c.serial;
        CertificateFields fields;
        ASSERT_EQ(decoder.Decode(kOneElement, fields), DecodeResult::Decoded);
        EXPECT_EQ(fields.serial, c.text) << ::testing::PrintToString(c.serial);
    }
}

}  // namespace
}  // namespace kestrove::token

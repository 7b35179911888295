#pragma once
// What the tool shows of a certificate on the token: whom it names and who issued it, its
// serial number and when it is valid. The X.509 reading itself is left to the platform's own
// library (GnuTLS on Linux, CryptoAPI on Windows); everything made of what the library read,
// the names' text above all, is decided here once, so both platforms show the same thing for
// the same bytes.

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace kestrove::token {

// A moment in UTC, to the second; 64-bit on every platform, since certificates run past 2038.
using UtcTime = std::chrono::sys_seconds;

// All text is UTF-8 (valid, whatever the certificate held): what the JSON report writes as it
// is, and what the dialog converts to UTF-16 to show.
struct CertificateFields {
    // The common name; when the name has none, the whole name in the form of RFC 4514: its
    // RDNs from the most specific, "," between them, "+" inside a multi-valued RDN, the
    // usual short types (CN, O, OU, C, L, ST, STREET, DC, UID, emailAddress, serialNumber)
    // and dotted numbers for the others, "\" before a character the form reserves. When there
    // are several common names, the most specific one, the one the whole name starts with.
    // Control characters show as '?'. Empty when the certificate names no one.
    std::string subject;
    std::string issuer;
    // Upper-case hex digits, two per byte, without leading zero bytes (DER puts one before a
    // number whose top bit is set): the number's own digits, so "7F", "00", "C0FFEE...".
    std::string serial;
    UtcTime validFrom{};
    UtcTime validTo{};
};

enum class DecodeResult {
    Decoded,
    // Not exactly one certificate the library can read: garbage, cut short, with bytes after
    // its end, or with a name, serial number or date the library cannot read.
    NotACertificate,
};

// One attribute of a name as the library read it: its type as a dotted number, its value as
// UTF-8 (converted through token/Utf8Text.h; "?" when the value is not a string at all), and
// which of the name's RDNs (counted from 0 in the certificate's order) it belongs to.
struct NameAttribute {
    std::string type;
    std::string value;
    std::size_t rdn = 0;
};

// Everything a decoder's library reads, before the tool makes its text.
struct CertificateContents {
    std::vector<NameAttribute> subject;  // in the certificate's order
    std::vector<NameAttribute> issuer;
    std::vector<unsigned char> serial;  // big-endian, as encoded (with any leading zero byte)
    UtcTime notBefore{};
    UtcTime notAfter{};
};

inline constexpr char kCommonNameType[] = "2.5.4.3";

class CertificateDecoder {
  public:
    virtual ~CertificateDecoder() = default;

    // Reads a certificate's DER bytes (a CKA_VALUE, as the module returned it) and fills
    // `fields` when Decoded; on NotACertificate `fields` is left as it was. The bytes must be
    // exactly one DER element: a module that returns more than the certificate is not trusted
    // to have meant it, and the two libraries would not agree on what to make of it.
    DecodeResult Decode(std::span<const unsigned char> der, CertificateFields& fields) const;

  protected:
    // The platform's library at work: true when it read the certificate and all of
    // `contents`. Called only with bytes that are one DER element.
    virtual bool Read(std::span<const unsigned char> der, CertificateContents& contents) const = 0;
};

}  // namespace kestrove::token

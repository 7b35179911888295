#include "token/posix/GnuTlsCertificateDecoder.h"

#include <gnutls/x509.h>

#include <climits>
#include <ctime>
#include <memory>

#include "token/Utf8Text.h"

namespace kestrove::token {
namespace {

struct CertificateRelease {
    void operator()(gnutls_x509_crt_int* certificate) const { gnutls_x509_crt_deinit(certificate); }
};
using Certificate = std::unique_ptr<gnutls_x509_crt_int, CertificateRelease>;

// The ASN.1 string types a name's value may have (universal tag numbers), and how their bytes
// read. Teletex is taken as Latin-1, as CryptoAPI takes it when told not to guess UTF-8.
bool EncodingOfTag(unsigned long tag, TextEncoding& encoding) {
    switch (tag) {
        case 12:  // UTF8String
            encoding = TextEncoding::Utf8;
            return true;
        case 30:  // BMPString
            encoding = TextEncoding::Utf16BigEndian;
            return true;
        case 28:  // UniversalString
            encoding = TextEncoding::Utf32BigEndian;
            return true;
        case 18:  // NumericString
        case 19:  // PrintableString
        case 20:  // TeletexString
        case 21:  // VideotexString
        case 22:  // IA5String
        case 25:  // GraphicString
        case 26:  // VisibleString
        case 27:  // GeneralString
            encoding = TextEncoding::Latin1;
            return true;
        default:
            return false;
    }
}

// Every attribute of the name, RDN by RDN; false on anything but the end of the name.
bool ReadName(gnutls_x509_dn_t name, std::vector<NameAttribute>& attributes) {
    for (int rdn = 0;; ++rdn) {
        for (int index = 0;; ++index) {
            gnutls_x509_ava_st ava{};
            const int result = gnutls_x509_dn_get_rdn_ava(name, rdn, index, &ava);
            if (result == GNUTLS_E_ASN1_ELEMENT_NOT_FOUND) {
                if (index == 0) return true;  // no such RDN: the name is over
                break;
            }
            if (result < 0) return false;
            NameAttribute attribute;
            attribute.type.assign(reinterpret_cast<const char*>(ava.oid.data), ava.oid.size);
            while (!attribute.type.empty() && attribute.type.back() == '\0') {
                attribute.type.pop_back();
            }
            TextEncoding encoding{};
            attribute.value = EncodingOfTag(ava.value_tag, encoding)
                                  ? Utf8FromBytes(encoding, {ava.value.data, ava.value.size})
                                  : std::string("?");
            attribute.rdn = static_cast<std::size_t>(rdn);
            attributes.push_back(std::move(attribute));
        }
    }
}

bool ReadSerial(gnutls_x509_crt_t certificate, std::vector<unsigned char>& serial) {
    serial.resize(32);
    std::size_t size = serial.size();
    int result = gnutls_x509_crt_get_serial(certificate, serial.data(), &size);
    if (result == GNUTLS_E_SHORT_MEMORY_BUFFER) {
        serial.resize(size);
        result = gnutls_x509_crt_get_serial(certificate, serial.data(), &size);
    }
    if (result < 0) return false;
    serial.resize(size);
    return true;
}

// GnuTLS answers (time_t)-1 when it cannot read a date.
bool ReadTime(std::time_t time, UtcTime& out) {
    if (time == static_cast<std::time_t>(-1)) return false;
    out = UtcTime{std::chrono::seconds{time}};
    return true;
}

}  // namespace

bool GnuTlsCertificateDecoder::Read(std::span<const unsigned char> der,
                                    CertificateContents& contents) const {
    if (der.size() > UINT_MAX) return false;
    gnutls_x509_crt_t raw = nullptr;
    if (gnutls_x509_crt_init(&raw) < 0) return false;
    const Certificate certificate(raw);
    // GnuTLS only reads through the datum; its type is not const.
    const gnutls_datum_t data{const_cast<unsigned char*>(der.data()),
                              static_cast<unsigned int>(der.size())};
    if (gnutls_x509_crt_import(raw, &data, GNUTLS_X509_FMT_DER) < 0) return false;
    // Both names belong to the certificate and end with it.
    gnutls_x509_dn_t subject = nullptr;
    gnutls_x509_dn_t issuer = nullptr;
    return gnutls_x509_crt_get_subject(raw, &subject) >= 0 && ReadName(subject, contents.subject) &&
           gnutls_x509_crt_get_issuer(raw, &issuer) >= 0 && ReadName(issuer, contents.issuer) &&
           ReadSerial(raw, contents.serial) &&
           ReadTime(gnutls_x509_crt_get_activation_time(raw), contents.notBefore) &&
           ReadTime(gnutls_x509_crt_get_expiration_time(raw), contents.notAfter);
}

}  // namespace kestrove::token

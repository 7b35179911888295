#include "token/win32/CryptoApiCertificateDecoder.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "token/Utf8Text.h"

namespace kestrove::token {
namespace {

struct ContextRelease {
    void operator()(const CERT_CONTEXT* context) const { CertFreeCertificateContext(context); }
};
using Context = std::unique_ptr<const CERT_CONTEXT, ContextRelease>;

struct LocalRelease {
    void operator()(CERT_NAME_INFO* name) const { LocalFree(name); }
};
using NameInfo = std::unique_ptr<CERT_NAME_INFO, LocalRelease>;

// The string types, which the wide decoding hands out as UTF-16; the others (an octet string,
// an encoded value of a type it does not know) are no text.
bool IsText(DWORD valueType) {
    switch (valueType & CERT_RDN_TYPE_MASK) {
        case CERT_RDN_NUMERIC_STRING:
        case CERT_RDN_PRINTABLE_STRING:
        case CERT_RDN_TELETEX_STRING:
        case CERT_RDN_VIDEOTEX_STRING:
        case CERT_RDN_IA5_STRING:
        case CERT_RDN_GRAPHIC_STRING:
        case CERT_RDN_VISIBLE_STRING:
        case CERT_RDN_GENERAL_STRING:
        case CERT_RDN_UNIVERSAL_STRING:
        case CERT_RDN_BMP_STRING:
        case CERT_RDN_UTF8_STRING:
            return true;
        default:
            return false;
    }
}

// Every attribute of an encoded name. Teletex values are taken byte for byte (Latin-1), not
// first tried as UTF-8, so that they read as they do in the GnuTLS decoder. The UTF-16 of the
// values is converted by the core, so that what it makes of a lone surrogate is the same too.
bool ReadName(const CERT_NAME_BLOB& encoded, std::vector<NameAttribute>& attributes) {
    CERT_NAME_INFO* decoded = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(
            X509_ASN_ENCODING, X509_UNICODE_NAME, encoded.pbData, encoded.cbData,
            CRYPT_DECODE_ALLOC_FLAG | CRYPT_UNICODE_NAME_DECODE_DISABLE_IE4_UTF8_FLAG, nullptr,
            &decoded, &size)) {
        return false;
    }
    const NameInfo name(decoded);
    for (DWORD index = 0; index < name->cRDN; ++index) {
        const CERT_RDN& rdn = name->rgRDN[index];
        for (DWORD at = 0; at < rdn.cRDNAttr; ++at) {
            const CERT_RDN_ATTR& attribute = rdn.rgRDNAttr[at];
            if (attribute.pszObjId == nullptr) return false;
            std::string value = "?";
            if (IsText(attribute.dwValueType)) {
                const auto* units = reinterpret_cast<const WCHAR*>(attribute.Value.pbData);
                const std::u16string text(units, units + attribute.Value.cbData / sizeof(WCHAR));
                value = Utf8FromUtf16(text);
            }
            attributes.push_back({attribute.pszObjId, std::move(value), index});
        }
    }
    return true;
}

// FILETIME counts 100-nanosecond intervals from 1601-01-01 UTC.
UtcTime FromFileTime(const FILETIME& time) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const std::uint64_t ticks = std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
    constexpr std::uint64_t kUnixEpoch = 116'444'736'000'000'000;
    const Ticks fromEpoch{static_cast<std::int64_t>(ticks - kUnixEpoch)};
    return UtcTime{std::chrono::floor<std::chrono::seconds>(fromEpoch)};
}

}  // namespace

bool CryptoApiCertificateDecoder::Read(std::span<const unsigned char> der,
                                       CertificateContents& contents) const {
    const Context context(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(),
                                                       static_cast<DWORD>(der.size())));
    if (!context) return false;
    const CERT_INFO& info = *context->pCertInfo;
    if (!ReadName(info.Subject, contents.subject) || !ReadName(info.Issuer, contents.issuer)) {
        return false;
    }
    // CryptoAPI keeps the serial number's bytes least significant first.
    contents.serial.assign(info.SerialNumber.pbData,
                           info.SerialNumber.pbData + info.SerialNumber.cbData);
    std::reverse(contents.serial.begin(), contents.serial.end());
    contents.notBefore = FromFileTime(info.NotBefore);
    contents.notAfter = FromFileTime(info.NotAfter);
    return true;
}

}  // namespace kestrove::token

#include "token/CertificateDecoder.h"

#include <cstdint>
#include <iterator>
#include <string_view>

#include "token/Utf8Text.h"

namespace kestrove::token {
namespace {

// True when `der` is one DER SEQUENCE with a definite length that ends exactly where the
// bytes end. Only the header is looked at; the library reads the rest.
bool IsOneDerSequence(std::span<const unsigned char> der) {
    if (der.size() < 2 || der[0] != 0x30) return false;
    std::uint64_t length = der[1];
    std::size_t header = 2;
    if (length >= 0x80) {
        const std::size_t count = length & 0x7F;  // 0 is the indefinite form: not DER
        if (count == 0 || count > 4 || der.size() < 2 + count) return false;
        length = 0;
        for (std::size_t i = 0; i < count; ++i) length = length << 8 | der[2 + i];
        header += count;
    }
    return header + length == der.size();
}

std::string_view ShortType(std::string_view type) {
    struct Known {
        std::string_view type, name;
    };
    static constexpr Known kKnown[] = {
        {kCommonNameType, "CN"},
        {"2.5.4.6", "C"},
        {"2.5.4.7", "L"},
        {"2.5.4.8", "ST"},
        {"2.5.4.9", "STREET"},
        {"2.5.4.10", "O"},
        {"2.5.4.11", "OU"},
        {"2.5.4.5", "serialNumber"},
        {"0.9.2342.19200300.100.1.25", "DC"},
        {"0.9.2342.19200300.100.1.1", "UID"},
        {"1.2.840.113549.1.9.1", "emailAddress"},
    };
    for (const Known& known : kKnown) {
        if (known.type == type) return known.name;
    }
    return type;
}

// The value as shown: without the NULs some libraries count at its end (Wine's CryptoAPI does
// for UTF8String), and with every control character as '?'.
std::string Shown(const std::string& value) {
    std::string_view text = value;
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return ControlsShown(text);
}

std::string Escaped(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool reserved = std::string_view(",+\"\\<>;").find(c) != std::string_view::npos;
        const bool leading = i == 0 && (c == ' ' || c == '#');
        const bool trailing = i + 1 == value.size() && c == ' ';
        if (reserved || leading || trailing) out += '\\';
        out += c;
    }
    return out;
}

std::string NameText(const std::vector<NameAttribute>& name) {
    // The most specific common name is the last one in the certificate's order.
    for (auto it = name.rbegin(); it != name.rend(); ++it) {
        if (it->type != kCommonNameType) continue;
        std::string value = Shown(it->value);
        if (!value.empty()) return value;
    }
    // The whole name, its RDNs from the last to the first.
    std::string text;
    auto end = name.end();
    while (end != name.begin()) {
        const std::size_t rdn = std::prev(end)->rdn;
        auto begin = end;
        while (begin != name.begin() && std::prev(begin)->rdn == rdn) --begin;
        if (!text.empty()) text += ',';
        for (auto it = begin; it != end; ++it) {
            if (it != begin) text += '+';
            text.append(ShortType(it->type));
            text += '=';
            text += Escaped(Shown(it->value));
        }
        end = begin;
    }
    return text;
}

std::string SerialText(const std::vector<unsigned char>& serial) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::size_t first = 0;
    while (first + 1 < serial.size() && serial[first] == 0) ++first;
    std::string text;
    for (std::size_t i = first; i < serial.size(); ++i) {
        text += kDigits[serial[i] >> 4];
        text += kDigits[serial[i] & 0x0F];
    }
    return text;
}

}  // namespace

DecodeResult CertificateDecoder::Decode(std::span<const unsigned char> der,
                                        CertificateFields& fields) const {
    CertificateContents contents;
    if (!IsOneDerSequence(der) || !Read(der, contents)) return DecodeResult::NotACertificate;
    fields.subject = NameText(contents.subject);
    fields.issuer = NameText(contents.issuer);
    fields.serial = SerialText(contents.serial);
    fields.validFrom = contents.notBefore;
    fields.validTo = contents.notAfter;
    return DecodeResult::Decoded;
}

}  // namespace kestrove::token

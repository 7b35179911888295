/*
 * Writes a TokenCheck as the JSON object text by string concatenation. TokenJson writes the module
 * and slots words, then an array of objects built by TokenObject, and each of those appends one
 * CertificateObject per certificate. Every certificate's expiry and days left are counted from
 * check.readAt, passed down as `now`. Indentation is fixed text: tokens at six spaces, their
 * fields at eight and certificates at ten. An empty array closes on its own line as "[]"; a filled
 * one puts its "]" on a new line.
 */
#include "console/TokenJson.h"

#include "console/CheckJson.h"
#include "token/CertificateDates.h"
#include "token/TokenInfo.h"

namespace kestrove::console {

namespace {

const char* ModuleWord(token::BindResult result) {
    switch (result) {
        case token::BindResult::Ready:
            return "ok";
        case token::BindResult::NoFunctionList:
            return "no-function-list";
        case token::BindResult::InitializeFailed:
            return "initialize-failed";
        case token::BindResult::Missing:
            break;
    }
    // Missing, and any value the switch does not list, both end here and give "missing".
    return "missing";
}

// How the slots were listed: null when the module never got as far as listing them.
std::string SlotsWord(const TokenCheck& check) {
    // Unlike ModuleWord, the result carries its own quotes, so that the caller can insert the bare
    // JSON literal null unchanged.
    if (check.module != token::BindResult::Ready) return "null";
    switch (check.slots) {
        case token::SlotListing::Listed:
            return "\"listed\"";
        case token::SlotListing::TooMany:
            return "\"too-many\"";
        case token::SlotListing::NoToken:
            break;
    }
    // NoToken, and any value the switch does not list, give "no-token".
    return "\"no-token\"";
}

std::string Bool(bool value) { return value ? "true" : "false"; }

// One certificate on one line. One that did not decode says only its label: its other fields
// would be made up.
std::string CertificateObject(const token::CertificateEntry& entry, token::UtcTime now) {
    std::string object = "{\"label\": " + JsonString(entry.label);
    // An entry that did not decode gives only {"label": ..., "decoded": false}.
    if (entry.decoded != token::DecodeResult::Decoded) return object + ", \"decoded\": false}";
    const token::CertificateFields& c = entry.fields;
    return object + ", \"decoded\": true, \"subject\": " + JsonString(c.subject) +
           ", \"issuer\": " + JsonString(c.issuer) + ", \"serial\": " + JsonString(c.serial) +
           ", \"notBefore\": \"" + token::FormatDate(c.validFrom) + "\", \"notAfter\": \"" +
           token::FormatDate(c.validTo) + "\", \"expired\": " + Bool(token::HasExpired(c, now)) +
           ", \"daysLeft\": " + std::to_string(token::DaysLeft(c, now)) + "}";
}

std::string TokenObject(const token::TokenDescription& t, token::UtcTime now) {
    constexpr char kField[] = ",\r\n        ";
    // The slot is written as a JSON number, not a string.
    std::string object = "{\r\n        \"slot\": " + std::to_string(t.slot);
    object += kField + std::string("\"label\": ") + JsonString(t.label);
    object += kField + std::string("\"manufacturer\": ") + JsonString(t.manufacturer);
    object += kField + std::string("\"model\": ") + JsonString(t.model);
    object += kField + std::string("\"serial\": ") + JsonString(t.serial);
    object += kField + std::string("\"pin\": ") + JsonString(token::PinStateWord(t.Pin()));
    // Written separately from the array below, so "certificatesRead" can be false while
    // "certificates" still holds the entries that were read.
    object += kField + std::string("\"certificatesRead\": ") +
              Bool(t.listing == token::CertificateListing::Read);
    object += kField + std::string("\"certificates\": [");
    // Only the first element goes without a leading comma. For two certificates this gives "[", a
    // CR LF and ten spaces before the first object, then a comma, a CR LF and ten spaces before
    // the second, then a CR LF and eight spaces before "]".
    for (std::size_t i = 0; i < t.certificates.size(); ++i) {
        object += (i == 0 ? "\r\n          " : ",\r\n          ") +
                  CertificateObject(t.certificates[i], now);
    }
    object += t.certificates.empty() ? "]" : "\r\n        ]";
    return object + "\r\n      }";
}

}  // namespace

std::string TokenJson(const TokenCheck& check) {
    std::string tokens = "[";
    for (std::size_t i = 0; i < check.tokens.size(); ++i) {
        tokens +=
            (i == 0 ? "\r\n      " : ",\r\n      ") + TokenObject(check.tokens[i], check.readAt);
    }
    tokens += check.tokens.empty() ? "]" : "\r\n    ]";
    // The module word is quoted here, while SlotsWord's result is inserted as it stands.
    return "{\r\n    \"module\": \"" + std::string(ModuleWord(check.module)) +
           "\",\r\n    \"slots\": " + SlotsWord(check) + ",\r\n    \"tokens\": " + tokens +
           "\r\n  }";
}

}  // namespace kestrove::console

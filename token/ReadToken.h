#pragma once
// What a token says about itself and what it holds, read without a PIN: its information
// (label, manufacturer, model, serial number, the user PIN's state) and, in a read-only public
// session, every certificate object with its label and decoded value. Nothing here shows or
// writes anything; the dialog and the console report make their own text of it.
//
// The module is not trusted: every entry is checked before it is called, every length it
// reports is bounded, and a module that never ends a search is stopped.

#include <optional>
#include <string>
#include <vector>

#include "token/CertificateDecoder.h"
#include "token/Cryptoki.h"
#include "token/TokenInfo.h"

namespace kestrove::token {

// The most certificate objects read from one token, and the most bytes of one value; a real
// token holds a handful of certificates of a few KiB each.
inline constexpr std::size_t kMostCertificates = 256;
inline constexpr std::size_t kMostValueBytes = 64 * 1024;

struct CertificateEntry {
    // CKA_LABEL as valid UTF-8, control characters (C0, DEL, C1) shown as '?', NULs at its
    // end left out; empty when it has none.
    std::string label;
    // Decoded: `fields` holds what the value says. NotACertificate: the value is missing, too
    // large, or not a certificate the decoder reads.
    DecodeResult decoded = DecodeResult::NotACertificate;
    CertificateFields fields;
};

enum class CertificateListing {
    Read,           // every certificate object, up to kMostCertificates
    SessionFailed,  // no read-only session could be opened (or the module lacks the entries)
    SearchFailed,   // the search for certificate objects failed, or said it found more than it
                    // had room for
};

struct TokenDescription {
    CK_SLOT_ID slot = 0;
    // The CK_TOKEN_INFO fields, made fit to show (PaddedFieldText).
    std::string label;
    std::string manufacturer;
    std::string model;
    std::string serial;
    CK_FLAGS flags = 0;
    // The user PIN's state, as the flags say it.
    PinState Pin() const { return PinStateOf(flags); }
    CertificateListing listing = CertificateListing::Read;
    // In the order the module found them; those read before a failed search are kept.
    std::vector<CertificateEntry> certificates;
};

// Reads the token in `slot` of a ready module: nothing when C_GetTokenInfo fails (the token was
// taken out, or the module cannot say). The session opened for the certificates is closed
// before this returns, on every path.
std::optional<TokenDescription> ReadToken(const CK_FUNCTION_LIST& functions, CK_SLOT_ID slot,
                                          const CertificateDecoder& decoder);

// ReadToken for each slot in turn, leaving out those whose token cannot be read.
std::vector<TokenDescription> ReadTokens(const CK_FUNCTION_LIST& functions,
                                         const std::vector<CK_SLOT_ID>& slots,
                                         const CertificateDecoder& decoder);

// Only the token's flags, as C_GetTokenInfo reports them now; nothing when it fails.
std::optional<CK_FLAGS> ReadTokenFlags(const CK_FUNCTION_LIST& functions, CK_SLOT_ID slot);

}  // namespace kestrove::token

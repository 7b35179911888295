#include "token/ReadToken.h"

#include <span>
#include <utility>

#include "token/Utf8Text.h"

namespace kestrove::token {

namespace {

// Objects asked for with each C_FindObjects; the module may return fewer.
constexpr CK_ULONG kBatch = 16;
// Room for a certificate object's label; a longer one is not read.
constexpr std::size_t kMostLabelBytes = 1024;

// An attribute's bytes, or nothing when the module does not have it, says it is larger than
// `most`, or fails to hand it over.
std::optional<std::vector<unsigned char>> ReadAttribute(const CK_FUNCTION_LIST& functions,
                                                        CK_SESSION_HANDLE session,
                                                        CK_OBJECT_HANDLE object,
                                                        CK_ATTRIBUTE_TYPE type, std::size_t most) {
    CK_ATTRIBUTE attribute{type, nullptr, 0};
    if (functions.C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK) {
        return std::nullopt;
    }
    // CK_UNAVAILABLE_INFORMATION is the largest CK_ULONG, so this refuses it too.
    if (attribute.ulValueLen > most) return std::nullopt;
    std::vector<unsigned char> bytes(attribute.ulValueLen);
    attribute.pValue = bytes.empty() ? nullptr : bytes.data();
    if (bytes.empty()) return bytes;
    if (functions.C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK) {
        return std::nullopt;
    }
    // The second answer may be shorter; never trust one longer than the room it was given.
    if (attribute.ulValueLen > bytes.size()) return std::nullopt;
    bytes.resize(attribute.ulValueLen);
    return bytes;
}

// A module may count a C string's terminator in the label's length: NULs at its end are
// left out; every other byte is made fit for one line.
std::string LabelText(const std::optional<std::vector<unsigned char>>& bytes) {
    if (!bytes) return {};
    std::span<const unsigned char> text(*bytes);
    while (!text.empty() && text.back() == 0) text = text.first(text.size() - 1);
    return ControlsShown(Utf8FromBytes(TextEncoding::Utf8, text));
}

CertificateEntry ReadCertificate(const CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session,
                                 CK_OBJECT_HANDLE object, const CertificateDecoder& decoder) {
    CertificateEntry entry;
    entry.label = LabelText(ReadAttribute(functions, session, object, CKA_LABEL, kMostLabelBytes));
    const std::optional<std::vector<unsigned char>> value =
        ReadAttribute(functions, session, object, CKA_VALUE, kMostValueBytes);
    if (value && !value->empty()) {
        entry.decoded = decoder.Decode(std::span<const unsigned char>(*value), entry.fields);
    }
    return entry;
}

bool CanReadCertificates(const CK_FUNCTION_LIST& functions) {
    return functions.C_OpenSession != nullptr && functions.C_CloseSession != nullptr &&
           functions.C_FindObjectsInit != nullptr && functions.C_FindObjects != nullptr &&
           functions.C_FindObjectsFinal != nullptr && functions.C_GetAttributeValue != nullptr;
}

// The certificate objects' handles, at most kMostCertificates; false when the search failed.
bool FindCertificates(const CK_FUNCTION_LIST& functions, CK_SESSION_HANDLE session,
                      std::vector<CK_OBJECT_HANDLE>& found) {
    CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
    CK_ATTRIBUTE pattern{CKA_CLASS, &certificateClass, sizeof(certificateClass)};
    if (functions.C_FindObjectsInit(session, &pattern, 1) != CKR_OK) return false;
    bool searched = true;
    while (found.size() < kMostCertificates) {
        CK_OBJECT_HANDLE batch[kBatch] = {};
        CK_ULONG count = 0;
        if (functions.C_FindObjects(session, batch, kBatch, &count) != CKR_OK) {
            searched = false;
            break;
        }
        if (count == 0) break;
        // A count beyond the room says nothing of which entries it wrote; handles it never
        // wrote would be listed as certificates. The search has failed.
        if (count > kBatch) {
            searched = false;
            break;
        }
        for (CK_ULONG i = 0; i < count && found.size() < kMostCertificates; ++i) {
            found.push_back(batch[i]);
        }
    }
    // Ending the search can fail only for a session the module no longer knows; the handles
    // found are what they are either way.
    functions.C_FindObjectsFinal(session);
    return searched;
}

void ReadCertificates(const CK_FUNCTION_LIST& functions, const CertificateDecoder& decoder,
                      TokenDescription& token) {
    if (!CanReadCertificates(functions)) {
        token.listing = CertificateListing::SessionFailed;
        return;
    }
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    // A serial session without CKF_RW_SESSION is read-only, and without a login public.
    if (functions.C_OpenSession(token.slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session) !=
        CKR_OK) {
        token.listing = CertificateListing::SessionFailed;
        return;
    }
    std::vector<CK_OBJECT_HANDLE> found;
    if (!FindCertificates(functions, session, found)) {
        token.listing = CertificateListing::SearchFailed;
    }
    for (CK_OBJECT_HANDLE object : found) {
        token.certificates.push_back(ReadCertificate(functions, session, object, decoder));
    }
    // Nothing was written in it; a failure to close leaves nothing to undo.
    functions.C_CloseSession(session);
}

}  // namespace

std::optional<CK_FLAGS> ReadTokenFlags(const CK_FUNCTION_LIST& functions, CK_SLOT_ID slot) {
    if (functions.C_GetTokenInfo == nullptr) return std::nullopt;
    CK_TOKEN_INFO info{};
    if (functions.C_GetTokenInfo(slot, &info) != CKR_OK) return std::nullopt;
    return info.flags;
}

std::optional<TokenDescription> ReadToken(const CK_FUNCTION_LIST& functions, CK_SLOT_ID slot,
                                          const CertificateDecoder& decoder) {
    if (functions.C_GetTokenInfo == nullptr) return std::nullopt;
    CK_TOKEN_INFO info{};
    if (functions.C_GetTokenInfo(slot, &info) != CKR_OK) return std::nullopt;
    TokenDescription token;
    token.slot = slot;
    token.label = PaddedFieldText(info.label, sizeof(info.label));
    token.manufacturer = PaddedFieldText(info.manufacturerID, sizeof(info.manufacturerID));
    token.model = PaddedFieldText(info.model, sizeof(info.model));
    token.serial = PaddedFieldText(info.serialNumber, sizeof(info.serialNumber));
    token.flags = info.flags;
    ReadCertificates(functions, decoder, token);
    return token;
}

std::vector<TokenDescription> ReadTokens(const CK_FUNCTION_LIST& functions,
                                         const std::vector<CK_SLOT_ID>& slots,
                                         const CertificateDecoder& decoder) {
    std::vector<TokenDescription> tokens;
    for (CK_SLOT_ID slot : slots) {
        if (std::optional<TokenDescription> token = ReadToken(functions, slot, decoder)) {
            tokens.push_back(std::move(*token));
        }
    }
    return tokens;
}

}  // namespace kestrove::token

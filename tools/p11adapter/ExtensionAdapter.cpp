// A development tool, never shipped: a PKCS#11 module that gives any standard module the
// vendor's extension entry, so that the tool can initialise a real token (SoftHSM2) through
// the same ExtInitToken call it makes on the vendor's module, and an outside client can then
// check what the record really did.
//
// C_GetFunctionList is the underlying module's own. E_GetAuxFunctionList adds a list whose
// entry at byte offset 8 is ExtInitToken, which does with standard calls what the vendor's
// entry does: C_InitToken with the record's SO PIN and label, a read-write session, C_Login
// as SO, C_InitPIN with the record's user PIN, C_Logout and C_CloseSession. It returns 0 only
// when every step returned CKR_OK, else the first error.
//
// The underlying module is named by KESTROVE_P11ADAPTER_MODULE (a full path), by default
// Debian's SoftHSM2.

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "token/Cryptoki.h"
#include "token/TokenInitRecord.h"

namespace {

using kestrove::token::TokenInitRecord;

constexpr char kDefaultModule[] = "/usr/lib/softhsm/libsofthsm2.so";
constexpr std::size_t kLabelField = 32;  // CK_TOKEN_INFO's label: blank padded, no terminator

CK_FUNCTION_LIST* Underlying() {
    static CK_FUNCTION_LIST* list = [] {
        const char* path = std::getenv("KESTROVE_P11ADAPTER_MODULE");
        void* module =
            dlopen(path != nullptr && *path != '\0' ? path : kDefaultModule, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) return static_cast<CK_FUNCTION_LIST*>(nullptr);
        auto get =
            reinterpret_cast<CK_RV (*)(CK_FUNCTION_LIST**)>(dlsym(module, "C_GetFunctionList"));
        CK_FUNCTION_LIST* found = nullptr;
        if (get == nullptr || get(&found) != CKR_OK) return static_cast<CK_FUNCTION_LIST*>(nullptr);
        return found;
    }();
    return list;
}

// A text of the record, read no further than `limit` bytes.
std::string Bounded(const char* text, std::size_t limit) {
    if (text == nullptr) return {};
    const void* end = std::memchr(text, '\0', limit);
    return std::string(text, end != nullptr ? static_cast<const char*>(end) - text : limit);
}

CK_UTF8CHAR* Utf8(std::string& text) { return reinterpret_cast<CK_UTF8CHAR*>(text.data()); }

CK_RV ExtInitToken(CK_SLOT_ID slot, TokenInitRecord* record) {
    CK_FUNCTION_LIST* p11 = Underlying();
    if (p11 == nullptr) return CKR_GENERAL_ERROR;
    if (record == nullptr) return CKR_ARGUMENTS_BAD;
    std::string soPin = Bounded(record->soPin, 256);
    std::string userPin = Bounded(record->userPin, 256);
    std::string label = Bounded(record->label, kLabelField);
    label.resize(kLabelField, ' ');

    CK_RV rv = p11->C_InitToken(slot, Utf8(soPin), soPin.size(), Utf8(label));
    if (rv != CKR_OK) return rv;
    CK_SESSION_HANDLE session = 0;
    rv = p11->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session);
    if (rv != CKR_OK) return rv;
    rv = p11->C_Login(session, CKU_SO, Utf8(soPin), soPin.size());
    if (rv == CKR_OK) {
        rv = p11->C_InitPIN(session, Utf8(userPin), userPin.size());
        const CK_RV logout = p11->C_Logout(session);
        if (rv == CKR_OK) rv = logout;
    }
    const CK_RV close = p11->C_CloseSession(session);
    return rv != CKR_OK ? rv : close;
}

// The vendor's list is opaque but for the entry at byte offset 8.
unsigned char auxList[32];

}  // namespace

extern "C" {

__attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST** list) {
    if (list == nullptr) return CKR_ARGUMENTS_BAD;
    CK_FUNCTION_LIST* p11 = Underlying();
    if (p11 == nullptr) return CKR_GENERAL_ERROR;
    *list = p11;
    return CKR_OK;
}

__attribute__((visibility("default"))) CK_RV E_GetAuxFunctionList(void** list) {
    if (list == nullptr) return CKR_ARGUMENTS_BAD;
    const kestrove::token::ExtInitTokenFunction entry = ExtInitToken;
    std::memcpy(auxList + kestrove::token::kExtInitTokenOffset, &entry, sizeof(entry));
    *list = auxList;
    return CKR_OK;
}

}  // extern "C"

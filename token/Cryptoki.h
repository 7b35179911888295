#pragma once
// The public PKCS#11 2.x definitions (Debian's p11-kit header, no vendor's), plus the one
// vendor extension the tool uses. On 32-bit Windows the header packs every structure to one
// byte, as PKCS#11 prescribes there: CK_ULONG is 4 bytes and C_Initialize, C_Finalize and
// C_GetSlotList sit at byte offsets 2, 6 and 18 of CK_FUNCTION_LIST.

#include <cstddef>

#include <p11-kit/pkcs11.h>

namespace kestrove::token {

struct TokenInitRecord;

// The vendor's extension list is opaque to us except for the one entry stored at this byte
// offset from its start.
inline constexpr std::size_t kExtInitTokenOffset = 8;

// ExtInitToken(slot, record): 0 when the token was wiped and personalised, anything else on
// failure. Declared as the header declares PKCS#11 entries for the platform.
using ExtInitTokenFunction = CK_RV (*)(CK_SLOT_ID slot, TokenInitRecord* record);

// E_GetAuxFunctionList(&list): same shape as C_GetFunctionList.
using GetAuxFunctionListFunction = CK_RV (*)(void** list);

#if defined(_WIN32)
static_assert(sizeof(CK_ULONG) == 4 && sizeof(CK_SLOT_ID) == 4);
static_assert(offsetof(CK_FUNCTION_LIST, C_Initialize) == 2);
static_assert(offsetof(CK_FUNCTION_LIST, C_Finalize) == 6);
static_assert(offsetof(CK_FUNCTION_LIST, C_GetSlotList) == 18);
#endif

}  // namespace kestrove::token

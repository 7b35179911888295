#pragma once
// The slots that hold a token, as the module lists them. Every token request starts here:
// Initialize and Change PIN act on the first, Token information reads them all.

#include <vector>

#include "token/Cryptoki.h"

namespace kestrove::token {

enum class SlotListing {
    Listed,   // at least one slot holds a token
    NoToken,  // the module lists none, or fails to list them (10004)
    TooMany,  // a count no list can be made for (10005)
};

struct TokenSlots {
    SlotListing outcome = SlotListing::NoToken;
    std::vector<CK_SLOT_ID> slots;  // in the module's order; empty unless Listed
};

// C_GetSlotList(CK_TRUE) twice: the count, then the list. `functions` is a ready module's.
TokenSlots ListTokenSlots(const CK_FUNCTION_LIST& functions);

}  // namespace kestrove::token

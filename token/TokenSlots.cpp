#include "token/TokenSlots.h"

#include <exception>

namespace kestrove::token {

namespace {
// No reader holds more than a few slots; a count beyond this is a module's fault, and taking
// it at its word would allocate (and zero) whatever it says.
constexpr CK_ULONG kMostSlots = 1024;
}  // namespace

TokenSlots ListTokenSlots(const CK_FUNCTION_LIST& functions) {
    TokenSlots listing;
    CK_ULONG count = 0;
    if (functions.C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK || count == 0) return listing;
    if (count > kMostSlots) {
        listing.outcome = SlotListing::TooMany;
        return listing;
    }
    try {
        listing.slots.resize(count);
    } catch (const std::exception&) {  // bad_alloc
        listing.outcome = SlotListing::TooMany;
        return listing;
    }
    // A token inserted between the two calls makes the second one fail (CKR_BUFFER_TOO_SMALL).
    if (functions.C_GetSlotList(CK_TRUE, listing.slots.data(), &count) != CKR_OK || count == 0) {
        listing.slots.clear();
        return listing;
    }
    // The module may report fewer slots the second time; never more than the room it had.
    if (count < listing.slots.size()) listing.slots.resize(count);
    listing.outcome = SlotListing::Listed;
    return listing;
}

}  // namespace kestrove::token

/*
 * Shared start of the token requests, plus screening of new PINs. BindAndFindTokens turns the
 * binding and slot-listing outcomes into either a slot list or a shown error. NewPinRefusal maps
 * CheckNewPin's verdict to the catalogue message that refuses the PIN.
 */
#include "token/TokenRequest.h"

#include <utility>

#include "token/PinRules.h"
#include "token/TokenSlots.h"

namespace kestrove::token {

std::optional<std::vector<CK_SLOT_ID>> BindAndFindTokens(TokenModule& module, TokenPrompts& prompts,
                                                         const i18n::StringCatalog& texts) {
    if (!module.Bind(prompts, texts)) return std::nullopt;
    TokenSlots listing = ListTokenSlots(*module.Standard());
    switch (listing.outcome) {
        case SlotListing::Listed:
            // The listing is a local that is not used again, so its slots are moved out.
            return std::move(listing.slots);
        case SlotListing::NoToken:
            prompts.ShowMessage(texts.GetString(text::CannotConnectToken), MessageIcon::Error);
            return std::nullopt;
        case SlotListing::TooMany:
            // TooMany falls through to the out-of-memory message after the switch.
            break;
    }
    prompts.ShowMessage(texts.GetString(text::OutOfMemory), MessageIcon::Error);
    return std::nullopt;
}

const i18n::Text* NewPinRefusal(std::string_view pin) {
    switch (CheckNewPin(pin)) {
        case PinVerdict::FactoryPin:
            return &text::PinForbidden;
        case PinVerdict::SameCharacter:
            return &text::PinAllSame;
        case PinVerdict::Consecutive:
            return &text::PinConsecutive;
        case PinVerdict::Accepted:
            break;
    }
    return nullptr;
}

}  // namespace kestrove::token

#include "token/InitializeToken.h"

#include <exception>
#include <optional>
#include <vector>

#include "common/Secret.h"
#include "token/PinRules.h"
#include "token/TokenInitRecord.h"

namespace kestrove::token {

namespace {

// No reader holds more than a few slots; a count beyond this is a module's fault, and taking
// it at its word would allocate (and zero) whatever it says.
constexpr CK_ULONG kMostSlots = 1024;

// The slots that hold a token, or nothing after showing why there are none to be had (10004,
// or 10005 for a count no list can be made for).
std::optional<std::vector<CK_SLOT_ID>> FindTokens(TokenModule& module, TokenPrompts& prompts,
                                                  const i18n::StringCatalog& texts) {
    const auto showing = [&](const i18n::Text& text) {
        prompts.ShowMessage(texts.GetString(text), MessageIcon::Error);
        return std::nullopt;
    };
    CK_ULONG count = 0;
    if (module.Standard()->C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK || count == 0) {
        return showing(text::CannotConnectToken);
    }
    if (count > kMostSlots) return showing(text::OutOfMemory);
    std::vector<CK_SLOT_ID> slots;
    try {
        slots.resize(count);
    } catch (const std::exception&) {  // bad_alloc
        return showing(text::OutOfMemory);
    }
    // A token inserted between the two calls makes the second one fail (CKR_BUFFER_TOO_SMALL).
    if (module.Standard()->C_GetSlotList(CK_TRUE, slots.data(), &count) != CKR_OK || count == 0) {
        return showing(text::CannotConnectToken);
    }
    // The module may report fewer slots the second time; never more than the room it had.
    if (count < slots.size()) slots.resize(count);
    return slots;
}

const i18n::Text* RefusalOf(PinVerdict verdict) {
    switch (verdict) {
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

}  // namespace

void InitializeToken(TokenModule& module, TokenPrompts& prompts, const i18n::StringCatalog& texts,
                     const std::string& caption) {
    if (!module.Bind(prompts, texts)) return;
    // The list lives as long as this request, and only its first slot is wiped.
    const std::optional<std::vector<CK_SLOT_ID>> slots = FindTokens(module, prompts, texts);
    if (!slots) return;
    const CK_SLOT_ID slot = slots->front();
    if (!prompts.Confirm()) return;

    common::Secret pin;
    if (!prompts.AskNewPin(caption, pin)) return;
    if (const i18n::Text* refusal = RefusalOf(CheckNewPin(pin.Text()))) {
        prompts.ShowMessage(texts.GetString(*refusal), MessageIcon::Error);
        return;
    }

    TokenInitRecord record = MakeTokenInitRecord(pin.CStr());
    const ExtInitTokenFunction extInitToken = module.ExtInitToken();
    // The record and the PIN stay alive on this frame until the call has come back.
    const CK_RV result = prompts.RunWhileWaiting(texts.GetString(text::Initializing),
                                                 [&] { return extInitToken(slot, &record); });
    // The record pointed into the PIN; neither outlives this request.
    common::WipeBytes(&record, sizeof(record));
    pin.Wipe();

    if (result == 0) {
        prompts.ShowMessage(texts.GetString(text::TokenInitialized), MessageIcon::Information);
    } else {
        prompts.ShowMessage(texts.GetString(text::TokenInitializeFailed), MessageIcon::Error);
    }
}

}  // namespace kestrove::token

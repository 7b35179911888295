#include "token/InitializeToken.h"

#include <exception>

#include "common/Secret.h"
#include "token/PinRules.h"
#include "token/TokenInitRecord.h"

namespace kestrove::token {

namespace {

// Fills the module's slot list with the slots that hold a token; false when there is none
// to be had (10004 or 10005 shown).
bool FindTokens(TokenModule& module, TokenPrompts& prompts, const i18n::StringCatalog& texts) {
    const auto cannotConnect = [&] {
        prompts.ShowMessage(texts.GetString(text::CannotConnectToken), MessageIcon::Error);
        return false;
    };
    std::vector<CK_SLOT_ID>& slots = module.Slots();
    slots.clear();
    CK_ULONG count = 0;
    if (module.Standard()->C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK || count == 0) {
        return cannotConnect();
    }
    try {
        slots.resize(count);
    } catch (const std::exception&) {  // bad_alloc, or length_error for an absurd count
        slots.clear();
        prompts.ShowMessage(texts.GetString(text::OutOfMemory), MessageIcon::Error);
        return false;
    }
    // A token inserted between the two calls makes the second one fail (CKR_BUFFER_TOO_SMALL).
    if (module.Standard()->C_GetSlotList(CK_TRUE, slots.data(), &count) != CKR_OK || count == 0) {
        return cannotConnect();
    }
    // The module may report fewer slots the second time; never more than the room it had.
    if (count < slots.size()) slots.resize(count);
    return true;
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
    if (!FindTokens(module, prompts, texts)) return;
    if (!prompts.Confirm()) return;

    common::Secret pin;
    if (!prompts.AskNewPin(caption, pin)) return;
    if (const i18n::Text* refusal = RefusalOf(CheckNewPin(pin.Text()))) {
        prompts.ShowMessage(texts.GetString(*refusal), MessageIcon::Error);
        return;
    }

    TokenInitRecord record = MakeTokenInitRecord(pin.CStr());
    prompts.ShowWait(texts.GetString(text::Initializing));
    const CK_RV result = module.ExtInitToken()(module.Slots().front(), &record);
    prompts.EndWait();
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

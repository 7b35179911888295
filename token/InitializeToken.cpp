#include "token/InitializeToken.h"

#include <optional>
#include <vector>

#include "common/Secret.h"
#include "token/TokenInitRecord.h"
#include "token/TokenRequest.h"

namespace kestrove::token {


void InitializeToken(TokenModule& module, TokenPrompts& prompts, const i18n::StringCatalog& texts,
                     const std::string& caption) {
    // The list lives as long as this request, and only its first slot is wiped.
    const std::optional<std::vector<CK_SLOT_ID>> slots = BindAndFindTokens(module, prompts, texts);
    if (!slots) return;
    const CK_SLOT_ID slot = slots->front();
    if (!prompts.Confirm()) return;

    common::Secret pin;
    if (!prompts.AskNewPin(caption, pin)) return;
    if (const i18n::Text* refusal = NewPinRefusal(pin.Text())) {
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

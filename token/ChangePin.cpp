/*
 * Changes the user PIN on the first token found. ChangePin binds the module, asks for both PINs
 * and applies the new-PIN rules plus a same-as-current check. It then runs SetPin under the wait
 * window and wipes both secrets. SetPin makes the PKCS#11 calls, and after a refused current PIN,
 * AfterWrongPin reads the token's flags to sharpen the outcome. PinChangeMessage finally turns the
 * outcome into catalog text, adding the raw result only for Failed.
 */
#include "token/ChangePin.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "i18n/FormatText.h"
#include "token/ReadToken.h"
#include "token/TokenRequest.h"

namespace kestrove::token {

namespace {

PinChangeResult Outcome(PinChange outcome, CK_RV result) { return {outcome, result}; }

// What a refused current PIN means, by the flags the token raises after it.
PinChange AfterWrongPin(std::optional<CK_FLAGS> flags) {
    // No flags, because C_GetTokenInfo is absent or failed, means nothing more is known than the
    // refusal itself.
    if (!flags) return PinChange::WrongPin;
    switch (PinStateOf(*flags)) {
        case PinState::Locked:
            return PinChange::Locked;
        case PinState::FinalTry:
            return PinChange::WrongPinFinalTry;
        case PinState::CountLow:
            return PinChange::WrongPinCountLow;
        case PinState::NotInitialized:
        // States that say nothing about remaining tries fall through to the plain WrongPin below.
        case PinState::ToBeChanged:
        case PinState::Ok:
            break;
    }
    return PinChange::WrongPin;
}

}  // namespace

PinChangeResult SetPin(const CK_FUNCTION_LIST& functions, CK_SLOT_ID slot,
                       const common::Secret& current, const common::Secret& newPin) {
    // Checked before any session opens, so this early return leaves nothing to close.
    if (functions.C_OpenSession == nullptr || functions.C_CloseSession == nullptr ||
        functions.C_SetPIN == nullptr) {
        return Outcome(PinChange::Failed, CKR_FUNCTION_NOT_SUPPORTED);
    }
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    const CK_RV opened = functions.C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr,
                                                 nullptr, &session);
    // C_SetPIN is never reached; the opening call's own code is what gets reported.
    if (opened != CKR_OK) return Outcome(PinChange::Failed, opened);
    // C_SetPIN takes the PINs as bytes it only reads; the header declares them writable.
    const CK_RV result = functions.C_SetPIN(
        session, reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(current.CStr())), current.Size(),
        reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(newPin.CStr())), newPin.Size());
    // The PIN is changed or not by now; a failure to close changes neither.
    functions.C_CloseSession(session);
    switch (result) {
        case CKR_OK:
            return Outcome(PinChange::Changed, result);
        case CKR_PIN_INCORRECT:
            // The flags are read after the session is closed, from the slot itself; result.result
            // stays CKR_PIN_INCORRECT whatever the flags say.
            return Outcome(AfterWrongPin(ReadTokenFlags(functions, slot)), result);
        case CKR_PIN_LOCKED:
            return Outcome(PinChange::Locked, result);
        case CKR_USER_PIN_NOT_INITIALIZED:
            return Outcome(PinChange::NoPin, result);
        default:
            return Outcome(PinChange::Failed, result);
    }
}

std::string PinChangeMessage(const PinChangeResult& result, const i18n::StringCatalog& texts) {
    switch (result.outcome) {
        case PinChange::Changed:
            return texts.GetString(text::PinChanged);
        case PinChange::WrongPin:
            return texts.GetString(text::CurrentPinWrong);
        case PinChange::WrongPinCountLow:
            return texts.GetString(text::CurrentPinWrongCountLow);
        case PinChange::WrongPinFinalTry:
            return texts.GetString(text::CurrentPinWrongFinalTry);
        case PinChange::Locked:
            return texts.GetString(text::PinLockedMessage);
        case PinChange::NoPin:
            return texts.GetString(text::NoPinToChange);
        case PinChange::Failed:
            break;
    }
    // Room for a 64-bit CK_RV: "0x", sixteen digits and the terminator.
    char number[24] = {};
    // Zero-padded to at least eight digits: 0xA0 prints "0x000000A0", and a wider value prints all
    // its digits.
    std::snprintf(number, sizeof(number), "0x%08lX", static_cast<unsigned long>(result.result));
    return i18n::SubstituteText(texts.GetString(text::PinChangeFailed), number);
}

void ChangePin(TokenModule& module, TokenPrompts& prompts, const i18n::StringCatalog& texts,
               const std::string& caption) {
    const std::optional<std::vector<CK_SLOT_ID>> slots = BindAndFindTokens(module, prompts, texts);
    // Without a token list the command ends here, before any PIN is asked for.
    if (!slots) return;
    const CK_SLOT_ID slot = slots->front();

    common::Secret current;
    common::Secret newPin;
    // False is a cancelled dialog; the secrets are still wiped on scope exit.
    if (!prompts.AskPinChange(caption, current, newPin)) return;
    const i18n::Text* refusal = NewPinRefusal(newPin.Text());
    // A rule refusal takes precedence; the same-as-current text shows only for a new PIN the rules
    // accept.
    if (refusal == nullptr && newPin.Text() == current.Text()) refusal = &text::PinSameAsCurrent;
    if (refusal != nullptr) {
        // The secrets wipe themselves as they go out of scope.
        prompts.ShowMessage(texts.GetString(*refusal), MessageIcon::Error);
        return;
    }

    PinChangeResult result;
    const CK_FUNCTION_LIST& functions = *module.Standard();
    // The call's own result is result.result; the outcome says more than it.
    prompts.RunWhileWaiting(texts.GetString(text::ChangingPin), [&] {
        result = SetPin(functions, slot, current, newPin);
        return result.result;
    });
    // Wiped as soon as the call is back, before the message box waits on the user.
    current.Wipe();
    newPin.Wipe();
    prompts.ShowMessage(PinChangeMessage(result, texts), result.outcome == PinChange::Changed
                                                             ? MessageIcon::Information
                                                             : MessageIcon::Error);
}

}  // namespace kestrove::token

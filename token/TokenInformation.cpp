/*
 * Runs the Token information request and turns a read token into localised lines.
 * ShowTokenInformation binds the module and lists slots through BindAndFindTokens, then reads
 * every slot inside RunWhileWaiting. It passes whatever tokens could be read to the prompts'
 * dialog, or shows an error when none could be read. PinStateText and DescribeToken supply the
 * catalogue text that the dialog and the console report share.
 */
#include "token/TokenInformation.h"

#include <optional>

#include "i18n/FormatText.h"
#include "token/TokenRequest.h"

namespace kestrove::token {

void ShowTokenInformation(TokenModule& module, TokenPrompts& prompts,
                          const i18n::StringCatalog& texts, const CertificateDecoder& decoder,
                          UtcTime now) {
    const std::optional<std::vector<CK_SLOT_ID>> slots = BindAndFindTokens(module, prompts, texts);
    // BindAndFindTokens has already shown why there are no slots, so there is nothing more to
    // show.
    if (!slots) return;
    std::vector<TokenDescription> tokens;
    // Binding succeeded here, so Standard() is not null; the wait lambda captures this reference.
    const CK_FUNCTION_LIST& functions = *module.Standard();
    // Reading has no result of its own to report: what could not be read is in the tokens.
    prompts.RunWhileWaiting(texts.GetString(text::ReadingToken), [&] {
        tokens = ReadTokens(functions, *slots, decoder);
        return static_cast<CK_RV>(CKR_OK);
    });
    // Every token was taken out between the list and the reading.
    if (tokens.empty()) {
        prompts.ShowMessage(texts.GetString(text::CannotConnectToken), MessageIcon::Error);
        return;
    }
    prompts.ShowTokenInformation(tokens, now);
}

std::string PinStateText(PinState state, const i18n::StringCatalog& texts) {
    switch (state) {
        case PinState::NotInitialized:
            return texts.GetString(text::PinNotInitialized);
        case PinState::Locked:
            return texts.GetString(text::PinLockedState);
        case PinState::FinalTry:
            return texts.GetString(text::PinFinalTry);
        case PinState::CountLow:
            return texts.GetString(text::PinCountLow);
        case PinState::ToBeChanged:
            return texts.GetString(text::PinToBeChanged);
        case PinState::Ok:
            // Ok breaks out so that the fallback after the switch also covers any value outside
            // the enumerators.
            break;
    }
    return texts.GetString(text::PinOk);
}

std::vector<std::string> DescribeToken(const TokenDescription& token,
                                       const i18n::StringCatalog& texts) {
    const auto line = [&](const i18n::Text& pattern, const std::string& value) {
        return i18n::SubstituteText(texts.GetString(pattern), value);
    };
    return {line(text::TokenLabelLine, token.label),
            line(text::TokenManufacturerLine, token.manufacturer),
            line(text::TokenModelLine, token.model), line(text::TokenSerialLine, token.serial),
            line(text::TokenPinLine, PinStateText(token.Pin(), texts))};
}

}  // namespace kestrove::token

/*
 * Turns CK_TOKEN_INFO into something that can be shown. PinStateOf ranks the user PIN flags into
 * one state, PinStateWord gives that state's fixed report word, and PaddedFieldText trims and
 * masks a blank-padded text field.
 */
#include "token/TokenInfo.h"

namespace kestrove::token {

PinState PinStateOf(CK_FLAGS flags) {
    // The checks run in PinState's order, so the first matching flag wins; for example, flags
    // holding both LOCKED and COUNT_LOW give Locked.
    if ((flags & CKF_USER_PIN_INITIALIZED) == 0) return PinState::NotInitialized;
    if ((flags & CKF_USER_PIN_LOCKED) != 0) return PinState::Locked;
    if ((flags & CKF_USER_PIN_FINAL_TRY) != 0) return PinState::FinalTry;
    if ((flags & CKF_USER_PIN_COUNT_LOW) != 0) return PinState::CountLow;
    if ((flags & CKF_USER_PIN_TO_BE_CHANGED) != 0) return PinState::ToBeChanged;
    return PinState::Ok;
}

std::string_view PinStateWord(PinState state) {
    switch (state) {
        case PinState::NotInitialized:
            return "not-initialized";
        case PinState::Locked:
            return "locked";
        case PinState::FinalTry:
            return "final-try";
        case PinState::CountLow:
            return "count-low";
        case PinState::ToBeChanged:
            return "to-be-changed";
        case PinState::Ok:
            return "ok";
    }
    // Reached only for a value outside the enumerators, which gets the same word as Ok.
    return "ok";
}

std::string PaddedFieldText(const unsigned char* bytes, std::size_t size) {
    std::size_t end = size;
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) --end;
    // The text starts as all '?', and only bytes from 0x20 to 0x7E are copied over it; for
    // example, "AB\x01 " trims to three bytes and gives "AB?".
    std::string text(end, '?');
    for (std::size_t i = 0; i < end; ++i) {
        if (bytes[i] >= 0x20 && bytes[i] <= 0x7E) text[i] = static_cast<char>(bytes[i]);
    }
    return text;
}

}  // namespace kestrove::token

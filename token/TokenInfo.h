#pragma once
// What the token says about itself in CK_TOKEN_INFO, made fit to show: the user PIN's state
// from its flags, and the blank-padded text fields (label, manufacturer, model, serial number).

#include <cstddef>
#include <string>
#include <string_view>

#include "token/Cryptoki.h"

namespace kestrove::token {

// The user PIN's state, most urgent first: a token can raise several of these flags at once,
// and the person in front of it needs to hear about the one that stops them first.
enum class PinState {
    NotInitialized,  // CKF_USER_PIN_INITIALIZED clear: there is no user PIN to log in with
    Locked,          // CKF_USER_PIN_LOCKED
    FinalTry,        // CKF_USER_PIN_FINAL_TRY: one more wrong PIN locks it
    CountLow,        // CKF_USER_PIN_COUNT_LOW: a wrong PIN was entered since the last good one
    ToBeChanged,     // CKF_USER_PIN_TO_BE_CHANGED
    Ok,
};

// The first state above whose flag says so; every other bit of `flags` is ignored.
PinState PinStateOf(CK_FLAGS flags);

// The state's word in the JSON report: "not-initialized", "locked", "final-try", "count-low",
// "to-be-changed" or "ok". English, never translated.
std::string_view PinStateWord(PinState state);

// A fixed-size text field of CK_TOKEN_INFO as one line of printable ASCII: trailing blanks are
// trimmed (the field is padded with them, never terminated), and so are trailing NULs, which
// modules that fill the field like a C string leave there. Every other byte that is not
// printable ASCII (0x20 to 0x7E), a NUL inside the text or UTF-8 included, shows as '?', so
// nothing a module puts there can break a line of the dialog or of the JSON. Reads exactly
// `size` bytes; `bytes` may be null when `size` is 0.
std::string PaddedFieldText(const unsigned char* bytes, std::size_t size);

}  // namespace kestrove::token

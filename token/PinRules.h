#pragma once
// The rules a new user PIN must pass after the PIN dialog, and the dialog's own rules while
// the user types.

#include <cstddef>
#include <string_view>

namespace kestrove::token {

inline constexpr char kFactoryPin[] = "451307";
inline constexpr std::size_t kMinPinLength = 6;
inline constexpr std::size_t kMaxPinLength = 15;

enum class PinVerdict {
    Accepted,
    FactoryPin,     // exactly "451307"
    SameCharacter,  // byte sum equals n times the first byte
    Consecutive,    // byte sum equals that of a run rising or falling by one from the first byte
};

// In this order, the first that matches wins. Bytes count as signed 8-bit values, and the
// sums are 32-bit signed, so only the first byte and the sum matter, not the order of the
// others. Expects 6 to 15 bytes (the dialog ensures it); an empty PIN is Accepted by the
// arithmetic and never reaches here.
PinVerdict CheckNewPin(std::string_view pin);

// Whether the PIN dialog enables OK: both entries between the bounds, equally long, and
// byte for byte equal.
bool PinEntriesAcceptable(std::string_view pin, std::string_view confirmation);

// What the PIN dialog's OK does with the two entries.
enum class PinEntryOutcome {
    Accept,
    BadLength,  // the new PIN is too short or too long: warn, keep both texts
    Differ,     // the entries differ: empty both, then warn
};
PinEntryOutcome JudgePinEntries(std::string_view pin, std::string_view confirmation);

}  // namespace kestrove::token

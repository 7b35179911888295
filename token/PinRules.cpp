/*
 * Judges PIN entries in two stages: the dialog's length and match checks, then CheckNewPin's
 * content rules on the accepted PIN.
 */
#include "token/PinRules.h"

#include <cstdint>

namespace kestrove::token {

PinVerdict CheckNewPin(std::string_view pin) {
    // Checked before the arithmetic, so the factory PIN reports FactoryPin even if its sum matched
    // a rule.
    if (pin == kFactoryPin) return PinVerdict::FactoryPin;
    // 32-bit signed arithmetic on signed bytes, wrapping as the two's-complement sums of the
    // rule do; unsigned accumulation keeps the wrap defined.
    const auto n = static_cast<std::uint32_t>(pin.size());
    // Keeps pin.front() below off an empty view.
    if (n == 0) return PinVerdict::Accepted;
    std::uint32_t sum = 0;
    for (char c : pin)
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    const std::uint32_t first = static_cast<std::uint32_t>(
        static_cast<std::int32_t>(static_cast<signed char>(pin.front())));
    const std::uint32_t allFirst = n * first;
    // For n = 6, run = 15, the sum of offsets 0 to 5.
    const std::uint32_t run = n * (n - 1) / 2;
    if (sum == allFirst) return PinVerdict::SameCharacter;
    // "123456": sum 309, allFirst 6×49 = 294, 294+15 = 309, so Consecutive. "654321": 324−15 =
    // 309, also Consecutive.
    if (sum == allFirst + run || sum == allFirst - run) return PinVerdict::Consecutive;
    return PinVerdict::Accepted;
}

bool PinEntriesAcceptable(std::string_view pin, std::string_view confirmation) {
    const auto inBounds = [](std::size_t n) { return n >= kMinPinLength && n <= kMaxPinLength; };
    return inBounds(pin.size()) && inBounds(confirmation.size()) && pin == confirmation;
}

PinEntryOutcome JudgePinEntries(std::string_view pin, std::string_view confirmation) {
    // Length is judged before equality, so a too-short PIN reports BadLength even when the entries
    // also differ.
    if (pin.size() < kMinPinLength || pin.size() > kMaxPinLength) return PinEntryOutcome::BadLength;
    if (pin != confirmation) return PinEntryOutcome::Differ;
    return PinEntryOutcome::Accept;
}

}  // namespace kestrove::token

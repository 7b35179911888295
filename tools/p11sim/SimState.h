#pragma once
// The simulated token as it lives in the state file, and the record of the last
// ExtInitToken call. The module reads it whenever it needs the token and rewrites it whole
// after each call; tests read it to see what the caller handed over.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrove::p11sim {

// The bytes of a TokenInitRecord that are settings rather than strings, named after their
// byte offsets in the 32-bit Windows layout.
struct RecordSettings {
    std::uint8_t setting0 = 0;
    std::uint8_t setting1 = 0;
    std::uint8_t setting20 = 0;
    std::uint8_t setting21 = 0;
    std::uint8_t setting22 = 0;
    std::uint32_t setting24 = 0;
    std::uint32_t setting28 = 0;
    std::uint8_t setting36 = 0;

    bool operator==(const RecordSettings&) const = default;
};

struct VisibleWindow {
    std::string className;  // UTF-8
    std::string title;      // UTF-8

    bool operator==(const VisibleWindow&) const = default;
};

struct TokenState {
    // The token: no label means it was never initialised.
    std::optional<std::string> label;
    std::string soPin;
    std::string userPin;
    std::uint64_t initCount = 0;            // successful ExtInitToken calls
    std::optional<std::uint64_t> initSlot;  // the slot of the last successful one
    // Wrong user PINs left before the PIN locks; nothing: all of them (C_SetPIN succeeded or
    // the token was initialised since the last wrong one).
    std::optional<std::uint64_t> userPinTriesLeft;

    // The last ExtInitToken call that got as far as the token, whatever it returned.
    std::uint64_t callCount = 0;
    std::optional<std::uint64_t> lastSlot;
    std::optional<std::uint64_t> lastResult;
    std::optional<RecordSettings> settings;
    // Present only when that call probed the windows.
    std::optional<std::vector<VisibleWindow>> visibleDuringCall;

    bool operator==(const TokenState&) const = default;
};

// Unknown keys and unreadable values are ignored; a later line wins over an earlier one,
// except that every visible_during_call line adds a window (at most kMaxWindows).
TokenState ParseState(std::string_view text);
// The file's text: one key per line, LF endings, values escaped.
std::string FormatState(const TokenState& state);

inline constexpr std::size_t kMaxWindows = 64;

}  // namespace kestrove::p11sim

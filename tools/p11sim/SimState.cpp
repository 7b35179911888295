/*
 * Reads and writes the simulator's token state as key=value lines. ParseState fills a TokenState
 * from text, and FormatState writes one back in a fixed key order. Strings pass through Escape and
 * Unescape and numbers through ParseNumber and std::to_string. The kSettingFields table drives
 * both directions for the settings, so a row added there is read and written with no other change.
 * Optional parts, namely the label with its PINs, the settings and the probed windows, are written
 * only when present.
 */
#include "tools/p11sim/SimState.h"

#include "tools/p11sim/KeyValueText.h"

namespace kestrove::p11sim {

namespace {

// Each table row sets exactly one of the two member pointers: wide for 32-bit settings, narrow for
// 8-bit ones.
struct SettingField {
    const char* key;
    std::uint32_t RecordSettings::*wide;
    std::uint8_t RecordSettings::*narrow;
};

// The table order is also the order in which FormatState writes the setting lines.
constexpr SettingField kSettingFields[] = {
    {"setting0", nullptr, &RecordSettings::setting0},
    {"setting1", nullptr, &RecordSettings::setting1},
    {"setting20", nullptr, &RecordSettings::setting20},
    {"setting21", nullptr, &RecordSettings::setting21},
    {"setting22", nullptr, &RecordSettings::setting22},
    {"setting24", &RecordSettings::setting24, nullptr},
    {"setting28", &RecordSettings::setting28, nullptr},
    {"setting36", nullptr, &RecordSettings::setting36},
};

std::string Hex(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // Digits are prepended from the lowest nibble, and the do-while makes zero "0x0". Example:
    // 0x1a0 builds "0", then "a0", then "1a0".
    do {
        text.insert(text.begin(), kDigits[value & 0xf]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

// "class:title"; the class is written with ':' escaped, so the first ':' separates them.
std::string FormatWindow(const VisibleWindow& window) {
    return Escape(window.className, ":") + ":" + Escape(window.title);
}

VisibleWindow ParseWindow(std::string_view text) {
    const std::size_t colon = text.find(':');
    // Text without a ':' is all class name with an empty title. Later colons stay in the title,
    // since only the first one splits.
    if (colon == std::string_view::npos) return {Unescape(text), {}};
    return {Unescape(text.substr(0, colon)), Unescape(text.substr(colon + 1))};
}

bool ParseSetting(TokenState& state, std::string_view key, std::string_view value) {
    for (const SettingField& field : kSettingFields) {
        if (key != field.key) continue;
        // The limit passed matches the field's width: UINT32_MAX for wide fields, UINT8_MAX for
        // narrow ones.
        const auto number = ParseNumber(value, field.wide ? UINT32_MAX : UINT8_MAX);
        // A matching key with an unreadable value still counts as handled and leaves the settings
        // as they were.
        if (!number) return true;
        // The first readable setting creates the settings record, and fields not named in the text
        // keep their defaults.
        RecordSettings& settings = state.settings ? *state.settings : state.settings.emplace();
        if (field.wide) {
            settings.*field.wide = static_cast<std::uint32_t>(*number);
        } else {
            settings.*field.narrow = static_cast<std::uint8_t>(*number);
        }
        return true;
    }
    // Not a setting key; the caller ignores this result, so the line is dropped.
    return false;
}

// Both overloads keep the field as it was, set or unset, when the value is not a number.
void AssignNumber(std::optional<std::uint64_t>& field, std::string_view value) {
    if (const auto number = ParseNumber(value)) field = *number;
}

void AssignNumber(std::uint64_t& field, std::string_view value) {
    if (const auto number = ParseNumber(value)) field = *number;
}

}  // namespace

TokenState ParseState(std::string_view text) {
    TokenState state;
    for (const Entry& entry : ParseEntries(text)) {
        const std::string_view key = entry.key;
        const std::string_view value = entry.value;
        if (key == "label") {
            state.label = Unescape(value);
        } else if (key == "so_pin") {
            state.soPin = Unescape(value);
        } else if (key == "user_pin") {
            state.userPin = Unescape(value);
        } else if (key == "init_count") {
            AssignNumber(state.initCount, value);
        } else if (key == "init_slot") {
            AssignNumber(state.initSlot, value);
        } else if (key == "user_pin_tries_left") {
            AssignNumber(state.userPinTriesLeft, value);
        } else if (key == "call_count") {
            AssignNumber(state.callCount, value);
        } else if (key == "last_slot") {
            AssignNumber(state.lastSlot, value);
        } else if (key == "last_result") {
            AssignNumber(state.lastResult, value);
        } else if (key == "visible_during_call_count") {
            // The count only says a probe ran; the windows are on their own lines.
            if (!state.visibleDuringCall) state.visibleDuringCall.emplace();
        } else if (key == "visible_during_call") {
            auto& windows = state.visibleDuringCall ? *state.visibleDuringCall
                                                    : state.visibleDuringCall.emplace();
            // The list is created by the first window line, whether or not a count line came
            // before it; windows past kMaxWindows are dropped.
            if (windows.size() < kMaxWindows) windows.push_back(ParseWindow(value));
        } else {
            ParseSetting(state, key, value);
        }
    }
    return state;
}

std::string FormatState(const TokenState& state) {
    std::string text;
    const auto line = [&](std::string_view key, std::string_view value) {
        text.append(key).append("=").append(value).append("\n");
    };
    // The PINs are written only with a label, so a state whose label is unset loses both PINs when
    // written out.
    if (state.label) {
        line("label", Escape(*state.label));
        line("so_pin", Escape(state.soPin));
        line("user_pin", Escape(state.userPin));
    }
    // init_count and call_count are always written, even at zero.
    line("init_count", std::to_string(state.initCount));
    if (state.initSlot) line("init_slot", std::to_string(*state.initSlot));
    if (state.userPinTriesLeft) {
        line("user_pin_tries_left", std::to_string(*state.userPinTriesLeft));
    }
    line("call_count", std::to_string(state.callCount));
    if (state.lastSlot) line("last_slot", std::to_string(*state.lastSlot));
    // Written in hex, unlike the other numbers.
    if (state.lastResult) line("last_result", Hex(*state.lastResult));
    if (state.settings) {
        for (const SettingField& field : kSettingFields) {
            const std::uint32_t value =
                field.wide ? (*state.settings).*field.wide : (*state.settings).*field.narrow;
            line(field.key, std::to_string(value));
        }
    }
    if (state.visibleDuringCall) {
        // The count line comes first and is written even for an empty list, so ParseState
        // recreates an empty list instead of leaving it unset.
        line("visible_during_call_count", std::to_string(state.visibleDuringCall->size()));
        for (const VisibleWindow& window : *state.visibleDuringCall) {
            line("visible_during_call", FormatWindow(window));
        }
    }
    return text;
}

}  // namespace kestrove::p11sim

/*
 * Turns the simulator's configuration text into a Config. ParseEntries splits the text into key
 * and value pairs, and a small helper reads each known key. A value that cannot be read leaves its
 * field as it was, which is either its default or an earlier line's value. Numbers are cut to the
 * limits in SimConfig.h, lists stop at their caps, and unknown keys are skipped. The slot and
 * token id lists are only held while reading and are applied after every line is seen, so the
 * order of those two lines in the text does not matter.
 */
#include "tools/p11sim/SimConfig.h"

#include <algorithm>
#include <optional>

#include "tools/p11sim/KeyValueText.h"

namespace kestrove::p11sim {

namespace {

// The largest CK_ULONG on this platform, widened to 64 bits. It is passed as the limit for ids and
// result codes that must fit a CK_ULONG.
constexpr std::uint64_t kMaxUlong = static_cast<CK_ULONG>(-1);

// Comma-separated slot ids; nothing when any item is not an id. Duplicates are dropped and
// the list stops at kMaxSlots.
std::optional<std::vector<CK_SLOT_ID>> ParseIds(std::string_view text) {
    std::vector<CK_SLOT_ID> ids;
    // Blank text gives an empty list rather than a failure, so "slots=" leaves the simulator with
    // no slots at all.
    if (text.find_first_not_of(" \t") == std::string_view::npos) return ids;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::optional<std::uint64_t> id = ParseNumber(text.substr(0, comma), kMaxUlong);
        if (!id) return std::nullopt;
        // Example: "3,1,3" gives {3, 1}, and each id keeps the place of its first occurrence.
        // Items past kMaxSlots are still parsed above, so an unreadable one late in the list fails
        // the whole list.
        if (ids.size() < kMaxSlots && std::find(ids.begin(), ids.end(), *id) == ids.end()) {
            ids.push_back(static_cast<CK_SLOT_ID>(*id));
        }
        if (comma == std::string_view::npos) return ids;
        // Drop the item and its comma; the last item is the one with no comma after it.
        text.remove_prefix(comma + 1);
    }
}

// "null" or "present", blanks around it allowed.
std::optional<bool> ParseNull(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text == "null") return true;
    if (text == "present") return false;
    return std::nullopt;
}

template <typename T>
void Assign(T& field, std::optional<std::uint64_t> number) {
    if (number) field = static_cast<T>(*number);
}

unsigned Clamped(std::optional<std::uint64_t> number, unsigned max, unsigned current) {
    if (!number) return current;
    // Too large is cut rather than refused: ext_init_delay_ms=90000 becomes 60000.
    return static_cast<unsigned>(std::min<std::uint64_t>(*number, max));
}

// "label|path": the label may not hold a '|', the path may. Nothing without a '|' or a path.
std::optional<CertificateConfig> ParseCertificate(std::string_view text) {
    const std::size_t bar = text.find('|');
    // Only the first '|' splits, so "a|b|c.der" is label "a" with path "b|c.der". "a|" has no path
    // and is dropped, while an empty label before the bar is allowed.
    if (bar == std::string_view::npos || bar + 1 == text.size()) return std::nullopt;
    return CertificateConfig{std::string(text.substr(0, bar)), std::string(text.substr(bar + 1))};
}

}  // namespace

Config ParseConfig(std::string_view text) {
    Config config;
    std::optional<std::vector<CK_SLOT_ID>> slots;
    std::optional<std::vector<CK_SLOT_ID>> tokens;
    for (const Entry& entry : ParseEntries(text)) {
        const std::string_view key = entry.key;
        const std::string_view value = entry.value;
        if (key == "initialize_result") {
            Assign(config.initializeResult, ParseNumber(value, kMaxUlong));
        } else if (key == "slots") {
            // An unreadable list keeps the earlier one, so the last readable slots line wins; the
            // same holds for tokens.
            if (auto ids = ParseIds(value)) slots = std::move(ids);
        } else if (key == "tokens") {
            if (auto ids = ParseIds(value)) tokens = std::move(ids);
        } else if (key == "slots_added_after_count") {
            config.slotsAddedAfterCount =
                Clamped(ParseNumber(value), kMaxAddedSlots, config.slotsAddedAfterCount);
        } else if (key == "ext_init_result") {
            Assign(config.extInitResult, ParseNumber(value, kMaxUlong));
        } else if (key == "ext_init_delay_ms") {
            config.extInitDelayMs = Clamped(ParseNumber(value), kMaxDelayMs, config.extInitDelayMs);
        } else if (key == "probe_windows") {
            Assign(config.probeWindows, ParseNumber(value, 1));
        } else if (key == "probe_after_ms") {
            config.probeAfterMs = Clamped(ParseNumber(value), kMaxDelayMs, config.probeAfterMs);
        } else if (key == "started_file") {
            config.startedFile = value;
        } else if (key == "release_file") {
            config.releaseFile = value;
        } else if (key == "function_list") {
            if (auto isNull = ParseNull(value)) config.functionListNull = *isNull;
        } else if (key == "aux_function_list") {
            if (auto isNull = ParseNull(value)) config.auxFunctionListNull = *isNull;
        } else if (key == "token_manufacturer") {
            config.tokenManufacturer = value;
        } else if (key == "token_model") {
            config.tokenModel = value;
        } else if (key == "token_serial") {
            // Any value, even an empty one, sets the serial and so replaces the "SIM" and slot id
            // default.
            config.tokenSerial = std::string(value);
        } else if (key == "token_flags") {
            if (auto flags = ParseNumber(value, kMaxUlong)) config.tokenFlags = *flags;
        } else if (key == "pin_tries") {
            const auto tries = ParseNumber(value, kMaxPinTries);
            // Zero is ignored, so this parser never sets pinTries to 0.
            if (tries && *tries > 0) config.pinTries = static_cast<unsigned>(*tries);
        } else if (key == "certificate") {
            auto certificate = ParseCertificate(value);
            // Certificates keep their order in the file, and lines past kMaxCertificates are
            // dropped.
            if (certificate && config.certificates.size() < kMaxCertificates) {
                config.certificates.push_back(std::move(*certificate));
            }
        }
        // Unknown keys are left for other versions of this file.
    }

    // Every listed slot starts with a token, and a tokens line then narrows that below.
    if (slots) {
        config.slots.clear();
        for (const CK_SLOT_ID id : *slots) config.slots.push_back({id, true});
    }
    if (tokens) {
        // Ids of slots that do not exist hold nothing.
        for (SlotConfig& slot : config.slots) {
            // Example: slots=1,2,3 with tokens=2 leaves a token only in slot 2. With no slots
            // line, the tokens list applies to the default slot 1.
            slot.token = std::find(tokens->begin(), tokens->end(), slot.id) != tokens->end();
        }
    }
    return config;
}

}  // namespace kestrove::p11sim

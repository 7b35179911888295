#pragma once
// What a test asks the simulator to do: which slots exist and hold a token, and which
// results, delays and missing lists it should produce. Read from the configuration file
// (README.md lists the keys); anything missing or unreadable keeps its default, so an absent
// file gives one slot, id 1, with a token and no failures.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "token/Cryptoki.h"

namespace kestrove::p11sim {

inline constexpr std::size_t kMaxSlots = 64;
inline constexpr unsigned kMaxAddedSlots = 16;
// Longer waits are cut to this; a typo must not hang a test run for hours.
inline constexpr unsigned kMaxDelayMs = 60000;
inline constexpr std::size_t kMaxCertificates = 16;
// A real token allows a handful of wrong PINs; more than this is a typo.
inline constexpr unsigned kMaxPinTries = 15;

struct SlotConfig {
    CK_SLOT_ID id = 0;
    bool token = false;

    bool operator==(const SlotConfig&) const = default;
};

// A certificate the token holds: its label and the DER file it is read from.
struct CertificateConfig {
    std::string label;
    std::string path;

    bool operator==(const CertificateConfig&) const = default;
};

struct Config {
    CK_RV initializeResult = CKR_OK;
    std::vector<SlotConfig> slots{{1, true}};
    // Slots (each with a token) that appear right after the first C_GetSlotList call that
    // only asks for the count, as if tokens were plugged in between a caller's two calls.
    unsigned slotsAddedAfterCount = 0;
    CK_RV extInitResult = CKR_OK;
    unsigned extInitDelayMs = 0;
    // Record the process's visible top-level windows while ExtInitToken blocks, this long
    // into the wait (never beyond its end).
    bool probeWindows = false;
    unsigned probeAfterMs = 0;
    // A latch for tests: ExtInitToken creates `startedFile` once it has taken the call and
    // begins to block (other calls are served from then on), and stops blocking as soon as
    // `releaseFile` exists, however much of the delay is left. Empty: none.
    std::string startedFile;
    std::string releaseFile;
    bool functionListNull = false;
    bool auxFunctionListNull = false;

    // What C_GetTokenInfo says about the token beyond its label. No serial: "SIM" and the
    // slot id. No flags: those of an initialised token with a user PIN, or none for a token
    // never initialised; given flags are reported whatever the state file says, with the
    // PIN counter's flags added.
    std::string tokenManufacturer = "Kestrove developers";
    std::string tokenModel = "p11sim";
    std::optional<std::string> tokenSerial;
    std::optional<CK_FLAGS> tokenFlags;
    // Wrong user PINs C_SetPIN takes before the PIN locks.
    unsigned pinTries = 3;
    // In object handle order, at most kMaxCertificates.
    std::vector<CertificateConfig> certificates;

    bool operator==(const Config&) const = default;
};

Config ParseConfig(std::string_view text);

}  // namespace kestrove::p11sim

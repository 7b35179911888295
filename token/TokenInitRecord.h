#pragma once
// The one record handed to the vendor's ExtInitToken: everything the module needs to wipe
// the token and personalise it again. On 32-bit Windows it is 40 bytes, little-endian, with
// 4-byte pointers, byte for byte as the module reads it; elsewhere it has the natural layout
// of the same fields in the same order (a 64-bit build's pointers are 8 bytes).

#include <cstddef>
#include <cstdint>

namespace kestrove::token {

inline constexpr char kDefaultLabel[] = "Nimbo Token";
inline constexpr char kSecurityOfficerPin[] = "k3vorne";

struct TokenInitRecord {
    std::uint8_t setting0 = 1;
    std::uint8_t setting1 = 0;
    std::uint8_t reserved2 = 0;
    std::uint8_t reserved3 = 0;
    const char* label = nullptr;    // "Nimbo Token"
    const char* unused = nullptr;   // the tool passes no value here
    const char* soPin = nullptr;    // "k3vorne"
    const char* userPin = nullptr;  // the new user PIN, 6 to 15 bytes and a terminator
    std::uint8_t setting20 = 10;
    std::uint8_t setting21 = 10;
    std::uint8_t setting22 = 9;
    std::uint8_t reserved23 = 0;
    std::uint32_t setting24 = 15000;
    std::uint32_t setting28 = 10000;
    std::uint32_t reserved32 = 0;
    std::uint8_t setting36 = 3;
    std::uint8_t reserved37[3] = {0, 0, 0};
};

// The record for one request, with the fixed label and SO PIN and `userPin`, which must stay
// valid until the call returns.
inline TokenInitRecord MakeTokenInitRecord(const char* userPin) {
    TokenInitRecord record;
    record.label = kDefaultLabel;
    record.soPin = kSecurityOfficerPin;
    record.userPin = userPin;
    return record;
}

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TokenInitRecord) == 40);
static_assert(offsetof(TokenInitRecord, label) == 4);
static_assert(offsetof(TokenInitRecord, unused) == 8);
static_assert(offsetof(TokenInitRecord, soPin) == 12);
static_assert(offsetof(TokenInitRecord, userPin) == 16);
static_assert(offsetof(TokenInitRecord, setting20) == 20);
static_assert(offsetof(TokenInitRecord, setting24) == 24);
static_assert(offsetof(TokenInitRecord, setting28) == 28);
static_assert(offsetof(TokenInitRecord, reserved32) == 32);
static_assert(offsetof(TokenInitRecord, setting36) == 36);
#endif

}  // namespace kestrove::token

#pragma once
// The signature bytes that the CSP registration must hold.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrove::runtime {

inline constexpr std::size_t kCspSignatureSize = 128;
extern const std::array<std::uint8_t, kCspSignatureSize> CspSignature;

}  // namespace kestrove::runtime

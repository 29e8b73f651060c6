#pragma once

// How many bytes at the start of a run are 20h or above, and the eight-byte control test
// the printer's buffer copy still uses. The rest of the program scans with
// platform/control_codes.h.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/control_codes.h"

namespace tarvelin {

namespace byte_scan_detail {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;

// The top bit of each byte of `block` below 20h, and possibly of bytes above the first such
// byte; 0 exactly when no byte is below 20h.
constexpr std::uint64_t controlFlags(std::uint64_t block) {
  return (block - kEachByte * 0x20) & ~block & (kEachByte * 0x80);
}

inline std::uint64_t load8(const std::uint8_t* at) {
  std::uint64_t block;
  std::memcpy(&block, at, sizeof block);
  return block;
}

}  // namespace byte_scan_detail

inline std::size_t leadingPrintable(Bytes bytes) {
  return platform::control::firstControl(bytes);
}

}  // namespace tarvelin

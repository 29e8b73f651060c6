#pragma once

// Finding the first control byte (below 20h) in a run of text eight bytes at a time. The
// line reader, the screen and the printer each pass over long runs of ordinary bytes, and a
// control byte is what makes each of them do more than copy or count.

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/text_storage.h"

namespace tarvelin {

// How many bytes at the start of `bytes` are 20h or above.
inline std::size_t leadingPrintable(Bytes bytes) {
  constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
  constexpr std::size_t kBlock = sizeof(std::uint64_t);
  std::size_t at = 0;
  while (bytes.size() - at >= kBlock) {
    std::uint64_t block;
    std::memcpy(&block, bytes.data() + at, kBlock);
    // The top bit of each byte below 20h; a borrow can flag a byte above the first one as
    // well, but never one below it, so the lowest flag is exact.
    const std::uint64_t below = (block - kEachByte * 0x20) & ~block & (kEachByte * 0x80);
    if (below != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(below)
                                                                 : std::countl_zero(below);
      return at + static_cast<std::size_t>(bit) / 8;
    }
    at += kBlock;
  }
  while (at < bytes.size() && bytes[at] >= 0x20) ++at;
  return at;
}

}  // namespace tarvelin

#pragma once

// Finding the first control byte (below 20h) in a run of text eight bytes at a time. The
// line reader, the screen and the printer each pass over long runs of ordinary bytes, and a
// control byte is what makes each of them do more than copy or count.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/text_storage.h"

namespace tarvelin {

// How many bytes at the start of `bytes` are 20h or above.
inline std::size_t leadingPrintable(Bytes bytes) {
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a byte is below 20h exactly when it minus 1Fh, saturated at 0,
  // is 0.
  const __m128i highestControl = _mm_set1_epi8(0x1F);
  const __m128i zero = _mm_setzero_si128();
  while (bytes.size() - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    const __m128i control = _mm_cmpeq_epi8(_mm_subs_epu8(block, highestControl), zero);
    const auto controls = static_cast<unsigned>(_mm_movemask_epi8(control));
    if (controls != 0) return at + static_cast<std::size_t>(std::countr_zero(controls));
    at += 16;
  }
#endif
  constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
  constexpr std::size_t kBlock = sizeof(std::uint64_t);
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

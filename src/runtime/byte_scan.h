#pragma once

// Finding the first control byte (below 20h) in a run of text eight bytes at a time. The
// line reader, the screen and the printer each pass over long runs of ordinary bytes, and a
// control byte is what makes each of them do more than copy or count.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/text_storage.h"

namespace tarvelin {

namespace byte_scan_detail {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;

// The top bit of each byte of `block` below 20h. A borrow can flag a byte above the first
// such byte as well, but never one below it, so the lowest flag is exact.
constexpr std::uint64_t controlFlags(std::uint64_t block) {
  return (block - kEachByte * 0x20) & ~block & (kEachByte * 0x80);
}

inline std::uint64_t load8(const std::uint8_t* at) {
  std::uint64_t block;
  std::memcpy(&block, at, sizeof block);
  return block;
}

}  // namespace byte_scan_detail

// How many bytes at the start of `bytes` are 20h or above.
inline std::size_t leadingPrintable(Bytes bytes) {
  using namespace byte_scan_detail;
  const std::size_t size = bytes.size();
  std::size_t at = 0;
#if defined(__SSE2__)
  if (size >= 16) {
    // Sixteen bytes at a time: a byte is below 20h exactly when it minus 1Fh, saturated at
    // 0, is 0. The last sixteen may overlap bytes already passed, which are all 20h or above.
    const __m128i highestControl = _mm_set1_epi8(0x1F);
    const __m128i zero = _mm_setzero_si128();
    for (;;) {
      const std::size_t from = std::min(at, size - 16);
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + from));
      const __m128i control = _mm_cmpeq_epi8(_mm_subs_epu8(block, highestControl), zero);
      const auto controls = static_cast<unsigned>(_mm_movemask_epi8(control));
      if (controls != 0) return from + static_cast<std::size_t>(std::countr_zero(controls));
      if (from + 16 == size) return size;
      at = from + 16;
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    if (size >= sizeof(std::uint64_t)) {
      // Eight bytes at a time, the last eight overlapping as above.
      for (;;) {
        const std::size_t from = std::min(at, size - sizeof(std::uint64_t));
        const std::uint64_t flags = controlFlags(load8(bytes.data() + from));
        if (flags != 0) return from + static_cast<std::size_t>(std::countr_zero(flags)) / 8;
        if (from + sizeof(std::uint64_t) == size) return size;
        at = from + sizeof(std::uint64_t);
      }
    }
  }
  while (at < size && bytes[at] >= 0x20) ++at;
  return at;
}

}  // namespace tarvelin

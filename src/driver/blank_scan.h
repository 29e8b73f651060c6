#pragma once

// Finding the blank that ends a listed line's number. The number is short, so the first
// sixteen bytes looked at together mostly settle it.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/text_storage.h"

namespace tarvelin {

// The index of the first blank in `bytes`, or their size when there is none.
inline std::size_t firstBlank(Bytes bytes) {
  constexpr std::uint8_t kBlank = 0x20;
  const std::size_t size = bytes.size();
  std::size_t at = 0;
#if defined(__SSE2__)
  if (size >= 16) {
    // The last sixteen may overlap bytes already passed, which hold no blank.
    const __m128i blank = _mm_set1_epi8(static_cast<char>(kBlank));
    for (;;) {
      const std::size_t from = std::min(at, size - 16);
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + from));
      const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, blank)));
      if (blanks != 0) return from + static_cast<std::size_t>(std::countr_zero(blanks));
      if (from + 16 == size) return size;
      at = from + 16;
    }
  }
#endif
  while (at < size && bytes[at] != kBlank) ++at;
  return at;
}

}  // namespace tarvelin

#pragma once

// Copying a line into a printer's buffer and finding out on the way whether it holds only
// bytes of 20h and above, which is what lets the line and its line end go in as one run.
// One pass over the line does both: each block that is loaded is stored and its lowest byte
// kept, and the lowest bytes are tested once at the end.

#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/byte_scan.h"

namespace tarvelin::host {

// Copies `bytes` to `to`, which has room for them, and says whether none is below 20h. The
// copy is made either way; a caller that is told no leaves it uncounted.
inline bool copyPrintable(std::uint8_t* to, std::span<const std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  const std::uint8_t* const from = bytes.data();
#if defined(__SSE2__)
  if (size >= 16) {
    const auto copy = [from, to](std::size_t at) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), block);
      return block;
    };
    // The last sixteen bytes go first, so that the blocks after them can stop short of the
    // end whatever the length; where they overlap, the same bytes are stored again and no
    // minimum changes. Two blocks a step halve the steps of a listed line.
    __m128i lowest = copy(size - 16);
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32) {
      const __m128i first = copy(at);
      lowest = _mm_min_epu8(lowest, _mm_min_epu8(first, copy(at + 16)));
    }
    if (at + 16 < size) lowest = _mm_min_epu8(lowest, copy(at));
    // A byte is below 20h exactly when it minus 1Fh, saturated at 0, is 0.
    const __m128i control =
        _mm_cmpeq_epi8(_mm_subs_epu8(lowest, _mm_set1_epi8(0x1F)), _mm_setzero_si128());
    return _mm_movemask_epi8(control) == 0;
  }
#endif
  if (size >= sizeof(std::uint64_t)) {
    const auto copy = [from, to](std::size_t at) {
      const std::uint64_t block = byte_scan_detail::load8(from + at);
      std::memcpy(to + at, &block, sizeof block);
      return byte_scan_detail::controlFlags(block);
    };
    // A block without a control byte has no flag at all, so the flags of all blocks together
    // are 0 exactly when the bytes have none; the last eight overlap as above.
    std::uint64_t flags = copy(size - sizeof(std::uint64_t));
    for (std::size_t at = 0; at + sizeof(std::uint64_t) < size; at += sizeof(std::uint64_t)) {
      flags |= copy(at);
    }
    return flags == 0;
  }
  std::uint8_t lowest = 0xFF;
  for (std::size_t at = 0; at < size; ++at) {
    to[at] = from[at];
    lowest = from[at] < lowest ? from[at] : lowest;
  }
  return lowest >= 0x20;
}

}  // namespace tarvelin::host

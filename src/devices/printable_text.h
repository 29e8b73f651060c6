#pragma once

// Whether a text holds only bytes of 20h and above. The printer asks this of nearly every
// listed line before it sends the line and its line end in one run. It needs no position,
// so the scan keeps the lowest byte seen in each lane and tests them once at the end, in
// about half the instructions of finding where the first control byte is.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/byte_scan.h"
#include "runtime/text_storage.h"

namespace tarvelin {

inline bool allPrintable(Bytes bytes) {
  const std::size_t size = bytes.size();
  const std::uint8_t* const data = bytes.data();
#if defined(__SSE2__)
  if (size >= 16) {
    // The last sixteen bytes are taken first, so that the blocks after them can stop short
    // of the end whatever the length; where they overlap, no minimum changes. Two blocks a
    // step halve the steps of a listed line.
    const auto load = [data](std::size_t at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    };
    __m128i lowest = load(size - 16);
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32) {
      lowest = _mm_min_epu8(lowest, _mm_min_epu8(load(at), load(at + 16)));
    }
    if (at + 16 < size) lowest = _mm_min_epu8(lowest, load(at));
    // A byte is below 20h exactly when it minus 1Fh, saturated at 0, is 0.
    const __m128i control =
        _mm_cmpeq_epi8(_mm_subs_epu8(lowest, _mm_set1_epi8(0x1F)), _mm_setzero_si128());
    return _mm_movemask_epi8(control) == 0;
  }
#endif
  using byte_scan_detail::controlFlags;
  using byte_scan_detail::load8;
  if (size >= sizeof(std::uint64_t)) {
    // A block without a control byte has no flag at all, so the flags of all blocks together
    // are 0 exactly when the text has none; the last eight overlap as above.
    std::uint64_t flags = controlFlags(load8(data + size - sizeof(std::uint64_t)));
    for (std::size_t at = 0; at + sizeof(std::uint64_t) < size; at += sizeof(std::uint64_t)) {
      flags |= controlFlags(load8(data + at));
    }
    return flags == 0;
  }
  std::uint8_t lowest = 0xFF;
  for (std::uint8_t byte : bytes) lowest = byte < lowest ? byte : lowest;
  return lowest >= 0x20;
}

}  // namespace tarvelin

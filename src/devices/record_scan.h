#pragma once

// Where the control bytes (below 20h) of a 128-byte record lie. A line reader looks for the
// next of them two or three times in every record, once for each line that begins there;
// finding them all once, when the record is read, makes each of those looks a shift and a
// bit count.

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"

namespace tarvelin {

using RecordBytes = std::span<const std::uint8_t, platform::kRecordBytes>;

// Bit i % 64 of word i / 64 is set when byte i of the record is below 20h.
struct RecordControls {
  static constexpr std::size_t kWordBits = 64;
  static_assert(platform::kRecordBytes % kWordBits == 0);
  std::array<std::uint64_t, platform::kRecordBytes / kWordBits> words{};
};

inline RecordControls findControlBytes(RecordBytes record) {
  RecordControls controls;
#if defined(__SSE2__)
  // Sixteen bytes at a time: 60h added with saturation leaves the top bit clear exactly in
  // the bytes below 20h, so the bits gathered are those of the other bytes.
  const __m128i toTopBit = _mm_set1_epi8(0x60);
  for (std::size_t word = 0; word < controls.words.size(); ++word) {
    std::uint64_t others = 0;
    for (std::size_t block = 0; block < RecordControls::kWordBits; block += 16) {
      const std::uint8_t* const at = record.data() + word * RecordControls::kWordBits + block;
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const auto topBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_adds_epu8(bytes, toTopBit)));
      others |= std::uint64_t{topBits} << block;
    }
    controls.words[word] = ~others;
  }
#else
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (record[i] < 0x20) {
      controls.words[i / RecordControls::kWordBits] |= std::uint64_t{1}
                                                       << (i % RecordControls::kWordBits);
    }
  }
#endif
  return controls;
}

// The index of the first control byte at or after `from`, or the record size when there is
// none.
inline std::size_t nextControlByte(const RecordControls& controls, std::size_t from) {
  constexpr std::size_t kBits = RecordControls::kWordBits;
  static_assert(platform::kRecordBytes == 2 * kBits);
  if (from < kBits) {
    const std::uint64_t low = controls.words[0] & (~std::uint64_t{0} << from);
    if (low != 0) return static_cast<std::size_t>(std::countr_zero(low));
    from = kBits;
  }
  if (from < 2 * kBits) {
    const std::uint64_t high = controls.words[1] & (~std::uint64_t{0} << (from - kBits));
    if (high != 0) return kBits + static_cast<std::size_t>(std::countr_zero(high));
  }
  return platform::kRecordBytes;
}

}  // namespace tarvelin

#include "devices/printable_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarvelin {
namespace {

bool printableOneByOne(const std::vector<std::uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte >= 0x20; });
}

// Every length up to five blocks of sixteen, with one byte of each interesting value at each
// place (and none at all): the steps of two blocks, the block after them, the last block,
// the blocks of eight and the bytes one by one all get their turn.
TEST(AllPrintable, AgreesWithTestingByteByByte) {
  const std::vector<std::uint8_t> values{0x00, 0x01, 0x0D, 0x1A, 0x1F, 0x20,
                                         0x21, 0x7F, 0x80, 0x9F, 0xE0, 0xFF};
  for (std::size_t length = 0; length <= 80; ++length) {
    for (std::uint8_t fill : {std::uint8_t{'a'}, std::uint8_t{0x20}, std::uint8_t{0xFF}}) {
      for (std::size_t at = 0; at <= length; ++at) {
        for (std::uint8_t value : values) {
          std::vector<std::uint8_t> bytes(length, fill);
          if (at < length) bytes[at] = value;
          ASSERT_EQ(allPrintable(Bytes(bytes)), printableOneByOne(bytes))
              << "length " << length << ", byte " << int{value} << " at " << at << ", fill "
              << int{fill};
        }
      }
    }
  }
}

TEST(AllPrintable, LooksOnlyAtItsOwnBytes) {
  // Control bytes right before and right after the span: a scan that strayed outside it
  // would find them.
  std::vector<std::uint8_t> storage(100, 'x');
  for (std::size_t length = 0; length <= 90; ++length) {
    std::fill(storage.begin(), storage.end(), 'x');
    storage[4] = 0x0D;
    storage[5 + length] = 0x0A;
    EXPECT_TRUE(allPrintable(Bytes(storage).subspan(5, length))) << "length " << length;
  }
}

}  // namespace
}  // namespace tarvelin

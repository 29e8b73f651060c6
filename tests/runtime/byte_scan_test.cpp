#include "runtime/byte_scan.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvelin {
namespace {

std::size_t countedOneByOne(const std::vector<std::uint8_t>& bytes) {
  std::size_t n = 0;
  while (n < bytes.size() && bytes[n] >= 0x20) ++n;
  return n;
}

// Every length up to three blocks, with one byte of each interesting value at each place
// (and none at all): the blocks, the tail and the borrow between bytes all get their turn.
TEST(LeadingPrintable, AgreesWithCountingByteByByte) {
  const std::vector<std::uint8_t> values{0x00, 0x01, 0x0D, 0x1A, 0x1F, 0x20,
                                         0x21, 0x7F, 0x80, 0x9F, 0xFF};
  for (std::size_t length = 0; length <= 24; ++length) {
    for (std::uint8_t fill : {std::uint8_t{'a'}, std::uint8_t{0x20}, std::uint8_t{0xE0}}) {
      for (std::size_t at = 0; at <= length; ++at) {
        for (std::uint8_t value : values) {
          std::vector<std::uint8_t> bytes(length, fill);
          if (at < length) bytes[at] = value;
          // A control byte after the first one, where a borrow would reach it.
          if (at + 1 < length) bytes[at + 1] = 0x00;
          const std::size_t expected = countedOneByOne(bytes);
          ASSERT_EQ(leadingPrintable(Bytes(bytes)), expected)
              << "length " << length << ", byte " << int{value} << " at " << at << ", fill "
              << int{fill};
        }
      }
    }
  }
}

TEST(LeadingPrintable, StopsWhereTheBytesEnd) {
  // Text goes on after the span: a count that ran over its end would take it in.
  const std::vector<std::uint8_t> storage{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  for (std::size_t length = 0; length <= storage.size(); ++length) {
    EXPECT_EQ(leadingPrintable(Bytes(storage).first(length)), length);
  }
}

}  // namespace
}  // namespace tarvelin

#include "platform/host/printer/printable_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarvelin::host {
namespace {

bool printableOneByOne(const std::vector<std::uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte >= 0x20; });
}

// Every length up to five blocks of sixteen, with one byte of each interesting value at each
// place (and none at all): the steps of two blocks, the block after them, the last block,
// the blocks of eight and the bytes one by one all get their turn. The copy lands between
// guard bytes that must stay as they were.
TEST(CopyPrintable, CopiesAndAgreesWithTestingByteByByte) {
  const std::vector<std::uint8_t> values{0x00, 0x01, 0x0D, 0x1A, 0x1F, 0x20,
                                         0x21, 0x7F, 0x80, 0x9F, 0xE0, 0xFF};
  constexpr std::size_t kGuard = 16;
  constexpr std::uint8_t kGuardByte = 0xA5;
  for (std::size_t length = 0; length <= 80; ++length) {
    for (std::uint8_t fill : {std::uint8_t{'a'}, std::uint8_t{0x20}, std::uint8_t{0xFF}}) {
      for (std::size_t at = 0; at <= length; ++at) {
        for (std::uint8_t value : values) {
          std::vector<std::uint8_t> bytes(length, fill);
          if (at < length) bytes[at] = value;
          std::vector<std::uint8_t> to(length + 2 * kGuard, kGuardByte);
          const bool printable = copyPrintable(to.data() + kGuard, bytes);
          const std::string where = "length " + std::to_string(length) + ", byte " +
                                    std::to_string(value) + " at " + std::to_string(at) +
                                    ", fill " + std::to_string(fill);
          ASSERT_EQ(printable, printableOneByOne(bytes)) << where;
          ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), to.begin() + kGuard)) << where;
          ASSERT_TRUE(std::all_of(to.begin(), to.begin() + kGuard, [](std::uint8_t byte) {
            return byte == kGuardByte;
          })) << where;
          ASSERT_TRUE(std::all_of(to.end() - kGuard, to.end(), [](std::uint8_t byte) {
            return byte == kGuardByte;
          })) << where;
        }
      }
    }
  }
}

TEST(CopyPrintable, LooksOnlyAtItsOwnBytes) {
  // Control bytes right before and right after the span: a scan that strayed outside it
  // would find them.
  std::vector<std::uint8_t> storage(100, 'x');
  std::vector<std::uint8_t> to(100);
  for (std::size_t length = 0; length <= 90; ++length) {
    std::fill(storage.begin(), storage.end(), 'x');
    storage[4] = 0x0D;
    storage[5 + length] = 0x0A;
    EXPECT_TRUE(copyPrintable(to.data(), std::span(storage).subspan(5, length)))
        << "length " << length;
  }
}

}  // namespace
}  // namespace tarvelin::host

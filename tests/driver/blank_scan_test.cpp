#include "driver/blank_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarvelin {
namespace {

constexpr std::uint8_t kBlank = 0x20;

// Every length up to three blocks and a tail, with a blank (and a second one after it) at
// each place or nowhere, among fillers that differ from a blank in one bit or none at all.
TEST(FirstBlank, AgreesWithFindingByteByByte) {
  for (std::size_t length = 0; length <= 52; ++length) {
    for (std::uint8_t fill : {std::uint8_t{'1'}, std::uint8_t{0xA0}, std::uint8_t{0x00},
                              std::uint8_t{0x21}, std::uint8_t{0x30}}) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::vector<std::uint8_t> bytes(length, fill);
        if (at < length) bytes[at] = kBlank;
        if (at + 5 < length) bytes[at + 5] = kBlank;
        const auto expected =
            static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), kBlank) - bytes.begin());
        ASSERT_EQ(firstBlank(Bytes(bytes)), expected)
            << "length " << length << ", blank at " << at << ", fill " << int{fill};
      }
    }
  }
}

TEST(FirstBlank, LooksNoFurtherThanTheBytes) {
  // A blank just past the end of the span must not count.
  const std::vector<std::uint8_t> bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
                                        '1', '2', '3', '4', '5', '6', '7', ' ', 'X'};
  for (std::size_t length = 0; length <= 17; ++length) {
    EXPECT_EQ(firstBlank(Bytes(bytes.data(), length)), length) << "length " << length;
  }
  EXPECT_EQ(firstBlank(Bytes(bytes.data(), 18)), 17u);
}

}  // namespace
}  // namespace tarvelin

#include "devices/record_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace tarvelin {
namespace {

using Record = std::array<std::uint8_t, platform::kRecordBytes>;

std::size_t nextControlOneByOne(const Record& record, std::size_t from) {
  while (from < record.size() && record[from] >= 0x20) ++from;
  return from;
}

// A record of `fill` with `value` at `at` and, where there is room, a zero byte two places
// after it, so that a scan that stops at the wrong one of two control bytes shows.
Record recordWith(std::uint8_t fill, std::size_t at, std::uint8_t value) {
  Record record;
  record.fill(fill);
  if (at < record.size()) record[at] = value;
  if (at + 2 < record.size()) record[at + 2] = 0x00;
  return record;
}

// Every start index with a control byte or a bordering byte at every place (and past the
// end: none at all), on fills of bytes above and at the border: the blocks and the words of
// the record all get their turn.
TEST(RecordScan, NextControlByteAgreesWithLookingByteByByte) {
  for (std::uint8_t fill : {std::uint8_t{'a'}, std::uint8_t{0x20}, std::uint8_t{0xFF}}) {
    for (std::size_t at = 0; at <= platform::kRecordBytes; ++at) {
      for (std::uint8_t value : {0x00, 0x0A, 0x0D, 0x1A, 0x1F, 0x20, 0x7F, 0x80, 0xE0}) {
        const Record record = recordWith(fill, at, value);
        const RecordControls controls = findControlBytes(record);
        for (std::size_t from = 0; from <= platform::kRecordBytes; ++from) {
          ASSERT_EQ(nextControlByte(controls, from), nextControlOneByOne(record, from))
              << "fill " << int{fill} << ", byte " << int{value} << " at " << at << ", from "
              << from;
        }
      }
    }
  }
}

TEST(RecordScan, EveryByteOfARecordOfControlBytesIsFound) {
  Record record;
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i % 0x20);
  const RecordControls controls = findControlBytes(record);
  for (std::size_t from = 0; from < record.size(); ++from) {
    EXPECT_EQ(nextControlByte(controls, from), from);
  }
  EXPECT_EQ(nextControlByte(controls, record.size()), record.size());
}

}  // namespace
}  // namespace tarvelin

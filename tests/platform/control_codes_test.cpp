/*
 * Checks the search for control codes, which are the bytes below 20h; 7Fh and the high bytes are
 * not among them. firstControl gives the index of the first one, or the size when there is none,
 * and noControls must agree with it on the same bytes.
 */
#include "platform/control_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelin::platform::control {
namespace {

struct ScanCase {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::size_t firstControl;  // the size when there is none
  friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::uint8_t> filled(std::size_t length, std::uint8_t fill, std::size_t at,
                                 std::uint8_t value) {
  std::vector<std::uint8_t> bytes(length, fill);
  // at() throws for an index outside the run, so a mistyped case cannot write past it.
  bytes.at(at) = value;
  return bytes;
}

class ControlScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ControlScanTest, FindsTheFirstControlCode) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(firstControl(Bytes(c.bytes)), c.firstControl);
  EXPECT_EQ(noControls(Bytes(c.bytes)), c.firstControl == c.bytes.size());
}

// The long runs put the code deep inside, at the very last index (128 of 129 bytes) or nowhere.
INSTANTIATE_TEST_SUITE_P(
    Runs, ControlScanTest,
    ::testing::Values(ScanCase{"Empty", {}, 0}, ScanCase{"OneBlank", {0x20}, 1},
                      ScanCase{"OneZero", {0x00}, 0}, ScanCase{"Unit1FIsControl", {'a', 0x1F}, 1},
                      ScanCase{"HighBytesAreNot", {0x7F, 0x80, 0xFF, 0xE0}, 4},
                      ScanCase{"CrLfAfterText", {'1', '0', ' ', 'R', 0x0D, 0x0A}, 4},
                      ScanCase{"FirstOfTwo", {'a', 0x09, 'b', 0x00}, 1},
                      ScanCase{"LongRunThenEnd", filled(200, 'x', 190, 0x1A), 190},
                      ScanCase{"LongRunOfBlanks", std::vector<std::uint8_t>(130, 0x20), 130},
                      ScanCase{"LastOfLongRun", filled(129, 0xA0, 128, 0x0D), 128}),
    [](const ::testing::TestParamInfo<ScanCase>& test) { return test.param.name; });

TEST(ControlScan, LooksNoFurtherThanTheBytes) {
  const std::vector<std::uint8_t> bytes{'a', 'b', 'c', 'd', 0x0D};
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    // The 0Dh at index 4 is always outside the view here, even at length 4, where it is the very
    // next byte.
    EXPECT_EQ(firstControl(Bytes(bytes).first(length)), length);
    EXPECT_TRUE(noControls(Bytes(bytes).first(length)));
  }
  EXPECT_FALSE(noControls(Bytes(bytes)));
}

}  // namespace
}  // namespace tarvelin::platform::control

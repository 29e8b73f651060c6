/*
 * Checks how a file name is split into a drive or device prefix and the rest. One table gives
 * names with the parts expected of them, or marks them as names that parsing must refuse, and a
 * single parameterised test runs parseDevicePrefix on them. Only the parts that have a meaning for
 * the expected kind are compared, so the remaining columns of a row are fillers. No machine is
 * built, as the parser is given the name alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "case_names.h"
#include "device_machine.h"
#include "devices/device_names.h"

namespace tarvelin::devtest {
namespace {

using Kind = DevicePrefix::Kind;

struct PrefixCase {
  std::string_view name;
  bool bad;
  Kind kind;
  // Counted from 1: A is 1, b is 2 and z is 26.
  std::uint8_t drive;
  DeviceId device;
  // What follows the first colon, or the whole name when it has no prefix.
  std::string_view rest;
  friend std::ostream& operator<<(std::ostream& out, const PrefixCase& c) {
    return out << '"' << c.name << '"';
  }
};

constexpr PrefixCase kBadPrefix{"", true, Kind::None, 0, DeviceId::DiskFile, ""};

// Fills in the columns that are not compared for a refused name, so such a row states just the
// name.
PrefixCase bad(std::string_view name) {
  PrefixCase c = kBadPrefix;
  c.name = name;
  return c;
}

class ParseDevicePrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(ParseDevicePrefix, SplitsOffTheDriveOrDevice) {
  const PrefixCase& c = GetParam();
  const std::optional<DevicePrefix> found = parseDevicePrefix(bytesOf(c.name));
  // A refused name gives an empty optional, so the test has to return before it looks inside.
  if (c.bad) {
    EXPECT_FALSE(found.has_value());
    return;
  }
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->kind, c.kind);
  if (c.kind == Kind::Drive) {
    EXPECT_EQ(found->drive, c.drive);
  }
  if (c.kind == Kind::Device) {
    EXPECT_EQ(found->device, c.device);
  }
  // The rest keeps its letters as written: "prog" must not come back in capitals.
  EXPECT_EQ(bytesText(found->rest), c.rest);
}

// The first colon decides: "a:b:c" is drive 1 with "b:c" left over, while "ab:c:d" is refused for
// its "ab". A name with no colon is accepted even when empty, but a lone colon is not. The four
// refused one-character names that are signs are the ASCII neighbours of A, Z, a and z, and so
// catch a letter range that is one too wide.
INSTANTIATE_TEST_SUITE_P(
    Names, ParseDevicePrefix,
    ::testing::Values(PrefixCase{"PROG.BAS", false, Kind::None, 0, DeviceId::DiskFile, "PROG.BAS"},
                      PrefixCase{"prog", false, Kind::None, 0, DeviceId::DiskFile, "prog"},
                      PrefixCase{"", false, Kind::None, 0, DeviceId::DiskFile, ""},
                      PrefixCase{"lpt1:", false, Kind::Device, 0, DeviceId::LPT1, ""},
                      PrefixCase{"LPT1:", false, Kind::Device, 0, DeviceId::LPT1, ""},
                      PrefixCase{"Lpt1:", false, Kind::Device, 0, DeviceId::LPT1, ""},
                      PrefixCase{"kYbD:x", false, Kind::Device, 0, DeviceId::KYBD, "x"},
                      PrefixCase{"scrn:", false, Kind::Device, 0, DeviceId::SCRN, ""},
                      PrefixCase{"cas1:", false, Kind::Device, 0, DeviceId::CAS1, ""},
                      PrefixCase{"com1:9600,n", false, Kind::Device, 0, DeviceId::COM1, "9600,n"},
                      PrefixCase{"COM2:", false, Kind::Device, 0, DeviceId::COM2, ""},
                      PrefixCase{"lpt2:", false, Kind::Device, 0, DeviceId::LPT2, ""},
                      PrefixCase{"lpt3:", false, Kind::Device, 0, DeviceId::LPT3, ""},
                      PrefixCase{"z:file", false, Kind::Drive, 26, DeviceId::DiskFile, "file"},
                      PrefixCase{"b:prog.bas", false, Kind::Drive, 2, DeviceId::DiskFile,
                                 "prog.bas"},
                      PrefixCase{"A:", false, Kind::Drive, 1, DeviceId::DiskFile, ""},
                      PrefixCase{"a:b:c", false, Kind::Drive, 1, DeviceId::DiskFile, "b:c"},
                      PrefixCase{"D:\\TEXT\\PROG.BAS", false, Kind::Drive, 4, DeviceId::DiskFile,
                                 "\\TEXT\\PROG.BAS"},
                      bad("lpt:"), bad("lpt10:"), bad("xyz:file"), bad("1:file"), bad(":file"),
                      bad(":"), bad("@:x"), bad("[:x"), bad("`:x"), bad("{:x"), bad("kybd :"),
                      bad("ab:c:d")),
    [](const ::testing::TestParamInfo<PrefixCase>& test) {
      return test_names::spelled(test.param.name);
    });

}  // namespace
}  // namespace tarvelin::devtest

/*
 * Checks the device table after start-up and after changes of width, on a fresh machine for each
 * case. A test first sets the ports or the screen, then calls initDevices, which takes their state
 * into the table, and then looks at the rows and the printer target. The width cases go on to call
 * setDeviceWidth and check which widths moved. Neither step may send anything to a printer, which
 * the count of print calls shows.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "case_names.h"
#include "device_machine.h"
#include "devices/device_table.h"

namespace tarvelin::devtest {
namespace {

// ---- initDevices ----

// Bit n set: the machine has a port for printer n.
class InitDevices : public ::testing::TestWithParam<int> {};

// A mask of 5 gives LPT1 and LPT3 a port and LPT2 none, since 5 >> 1 is 2, whose lowest bit is
// clear.
TEST_P(InitDevices, PrintersAreAvailableExactlyWhenTheirPortIsThere) {
  DeviceMachine m;
  const int ports = GetParam();
  for (std::uint8_t p = 0; p < 3; ++p) m.vm.setPortPresent(p, (ports >> p) & 1);
  m.devices.initDevices();

  const DeviceId printers[] = {DeviceId::LPT1, DeviceId::LPT2, DeviceId::LPT3};
  for (std::uint8_t p = 0; p < 3; ++p) {
    const bool present = (ports >> p) & 1;
    SCOPED_TRACE(m.devices.device(printers[p]).name);
    EXPECT_EQ(m.devices.device(printers[p]).available, present);
    // A port that is there is initialised exactly once, a missing one not at all.
    EXPECT_EQ(m.vm.initialisations(p), present ? 1 : 0);
    // Width and column are set even for a printer without a port.
    EXPECT_EQ(m.devices.device(printers[p]).width, kDefaultPrinterWidth);
    EXPECT_EQ(m.devices.device(printers[p]).column, 0);
  }
  EXPECT_TRUE(m.devices.device(DeviceId::KYBD).available);
  EXPECT_TRUE(m.devices.device(DeviceId::SCRN).available);
  EXPECT_FALSE(m.devices.device(DeviceId::CAS1).available);
  EXPECT_FALSE(m.devices.device(DeviceId::COM1).available);
  EXPECT_FALSE(m.devices.device(DeviceId::COM2).available);
  // LPT1 is the printer target even in the cases where it has no port.
  EXPECT_EQ(m.devices.printerTarget().device, DeviceId::LPT1);
  EXPECT_EQ(m.devices.printerTarget().width, kDefaultPrinterWidth);
  EXPECT_EQ(m.vm.printCalls(), 0u);
}

// Range leaves out its upper end, so the masks run from 0 to 7, which covers every combination of
// the three ports.
INSTANTIATE_TEST_SUITE_P(Ports, InitDevices, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& test) {
                           std::string name;
                           for (int p = 0; p < 3; ++p) {
                             if ((test.param >> p) & 1) name += test_names::numbered("Lpt", p + 1);
                           }
                           // GoogleTest refuses an empty test name, which mask 0 would otherwise
                           // produce.
                           return name.empty() ? std::string("NoPort") : name;
                         });

TEST(InitDevicesScreen, ScreenRowTakesTheScreensWidthAndColumn) {
  DeviceMachine m;
  m.screen.width = 80;
  m.screen.column = 14;
  m.devices.initDevices();
  EXPECT_EQ(m.devices.device(DeviceId::SCRN).width, 80);
  EXPECT_EQ(m.devices.device(DeviceId::SCRN).column, 14);
}

// ---- setDeviceWidth ----

struct WidthCase {
  std::string_view name;
  std::int16_t width;
  bool lpt1Port;
  // 0 when the call must return without raising.
  ErrorCode code;
  std::uint8_t lpt1Width;
  std::uint8_t lpt2Width;
  // Follows LPT1, the target after start-up: setting lpt2: to 100 leaves this at 80.
  std::uint8_t targetWidth;
  friend std::ostream& operator<<(std::ostream& out, const WidthCase& c) {
    return out << '"' << c.name << "\" " << c.width << (c.lpt1Port ? "" : " without LPT1");
  }
};

class SetDeviceWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(SetDeviceWidth, StoresTheLowEightBitsOrRaises) {
  const WidthCase& c = GetParam();
  DeviceMachine m;
  m.vm.setPortPresent(0, c.lpt1Port);
  // LPT2 has a port in every case. LPT3 is given none, and its row expects 68.
  m.vm.setPortPresent(1, true);
  m.devices.initDevices();
  // The widths are checked after a raise as well, because a refused call must leave them at 80.
  EXPECT_EQ(raisedBy([&] { m.devices.setDeviceWidth(c.name, c.width); }), c.code);
  EXPECT_EQ(m.devices.device(DeviceId::LPT1).width, c.lpt1Width);
  EXPECT_EQ(m.devices.device(DeviceId::LPT2).width, c.lpt2Width);
  EXPECT_EQ(m.devices.printerTarget().width, c.targetWidth);
  EXPECT_EQ(m.vm.printCalls(), 0u);
}

// 0x1FF is 511 and keeps 255 in its low eight bits; -124 becomes 256 - 124 = 132; 0 is stored like
// other widths. A name that is no device with its colon raises 64, drives included, an unavailable
// device raises 68, and the keyboard and screen raise 5 although they are available.
INSTANTIATE_TEST_SUITE_P(Widths, SetDeviceWidth,
                         ::testing::Values(WidthCase{"lpt1:", 132, true, 0, 132, 80, 132},
                                           WidthCase{"LPT1:", 0x1FF, true, 0, 255, 80, 255},
                                           WidthCase{"Lpt1:", -124, true, 0, 132, 80, 132},
                                           WidthCase{"lpt1:", 0, true, 0, 0, 80, 0},
                                           WidthCase{"lpt2:", 100, true, 0, 80, 100, 80},
                                           WidthCase{"lpt1", 132, true, 64, 80, 80, 80},
                                           WidthCase{"lpt1:", 132, false, 68, 80, 80, 80},
                                           WidthCase{"lpt3:", 60, true, 68, 80, 80, 80},
                                           WidthCase{"cas1:", 60, true, 68, 80, 80, 80},
                                           WidthCase{"com1:", 60, true, 68, 80, 80, 80},
                                           WidthCase{"kybd:", 60, true, 5, 80, 80, 80},
                                           WidthCase{"scrn:", 40, true, 5, 80, 80, 80},
                                           WidthCase{"xyz:", 60, true, 64, 80, 80, 80},
                                           WidthCase{"a:", 60, true, 64, 80, 80, 80}),
                         [](const ::testing::TestParamInfo<WidthCase>& test) {
                           // The device name keeps its letters' case, which the cases vary.
                           const WidthCase& c = test.param;
                           // Without a colon, find gives npos and substr then keeps the whole
                           // name.
                           std::string name(c.name.substr(0, c.name.find(':')));
                           if (!c.name.ends_with(':')) name += "NoColon";
                           name += test_names::numbered("Width", c.width);
                           // Test names must be unique, and two rows share the name lpt1: and the
                           // width 132.
                           return c.lpt1Port ? name : name + "NoPort";
                         });

}  // namespace
}  // namespace tarvelin::devtest

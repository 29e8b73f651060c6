/*
 * Drives the device table and the channel list on a fresh virtual machine for each test. Ports and
 * files are set up first, then initDevices fills the table, and only then are widths set or
 * channels opened, since availability is settled in that call. Failures are read as error codes
 * through raisedBy, where 0 means that nothing was raised. The tests also count platform calls,
 * which shows whether a refused request got as far as the disk and whether a close was repeated.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "case_names.h"
#include "device_machine.h"
#include "devices/channels.h"

namespace tarvelin::devtest {
namespace {

using platform::Call;
using platform::Event;

// Eight bytes, far less than one record, so a single record read takes in the whole file.
constexpr std::string_view kListing = "10 END\r\n";

// ---- initDevices ----

// Bit n set: the machine has a port for printer n.
class InitDevices : public ::testing::TestWithParam<int> {};

// The parameter is a bit mask: 5 is binary 101, which gives the machine ports for LPT1 and LPT3
// but none for LPT2.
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
    // A printer with a port is initialised exactly once, and a missing port is not touched at all.
    EXPECT_EQ(m.vm.initialisations(p), present ? 1 : 0);
    EXPECT_EQ(m.devices.device(printers[p]).width, kDefaultPrinterWidth);
    EXPECT_EQ(m.devices.device(printers[p]).column, 0);
  }
  EXPECT_TRUE(m.devices.device(DeviceId::KYBD).available);
  EXPECT_TRUE(m.devices.device(DeviceId::SCRN).available);
  EXPECT_FALSE(m.devices.device(DeviceId::CAS1).available);
  EXPECT_FALSE(m.devices.device(DeviceId::COM1).available);
  EXPECT_FALSE(m.devices.device(DeviceId::COM2).available);
  // The printer target is LPT1 with the default width even for the masks in which LPT1 has no
  // port; its absence is not an error at this stage.
  EXPECT_EQ(m.devices.printerTarget().device, DeviceId::LPT1);
  EXPECT_EQ(m.devices.printerTarget().width, kDefaultPrinterWidth);
  EXPECT_EQ(m.vm.printCalls(), 0u);
}

// The end of Range is exclusive, so the masks 0 to 7 cover every combination of three ports.
INSTANTIATE_TEST_SUITE_P(Ports, InitDevices, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& test) {
                           std::string name;
                           for (int p = 0; p < 3; ++p) {
                             if ((test.param >> p) & 1) name += test_names::numbered("Lpt", p + 1);
                           }
                           // A test name may not be empty, so mask 0, which adds no printer to the
                           // name, needs one of its own.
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
  // Signed, and only the low eight bits are stored: 0x1FF becomes 0xFF = 255, and -124, which is
  // 0xFF84, becomes 0x84 = 132.
  std::int16_t width;
  bool lpt1Port;
  // The expected error code, with 0 for a width that is accepted.
  ErrorCode code;
  std::uint8_t lpt1Width;
  std::uint8_t lpt2Width;
  // The printer target follows LPT1 alone: setting LPT2 to 100 leaves it at 80.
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
  // LPT2 is present in every case, while LPT3 is left without a port and so stands for a printer
  // that is known but not available.
  m.vm.setPortPresent(1, true);
  m.devices.initDevices();
  EXPECT_EQ(raisedBy([&] { m.devices.setDeviceWidth(c.name, c.width); }), c.code);
  // These checks run after a raise as well: a refused call must leave all three widths at 80.
  EXPECT_EQ(m.devices.device(DeviceId::LPT1).width, c.lpt1Width);
  EXPECT_EQ(m.devices.device(DeviceId::LPT2).width, c.lpt2Width);
  EXPECT_EQ(m.devices.printerTarget().width, c.targetWidth);
  EXPECT_EQ(m.vm.printCalls(), 0u);
}

// The codes tell three refusals apart. 64 is for a name that is no device, including one without
// its colon and a drive such as "a:"; 68 is for a known device that is not available; 5 is for the
// keyboard and the screen, which are available but take no width here. Width 0 is accepted and
// stored as it is.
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
                           // Without a colon, find returns npos and substr keeps the whole name.
                           // The "NoColon" and "NoPort" endings are needed because three cases use
                           // LPT1 in lower case with width 132, and test names must be unique
                           // within the suite.
                           std::string name(c.name.substr(0, c.name.find(':')));
                           if (!c.name.ends_with(':')) name += "NoColon";
                           name += test_names::numbered("Width", c.width);
                           return c.lpt1Port ? name : name + "NoPort";
                         });

// ---- openChannel failures ----

enum Prep : unsigned {
  // Each value is a bit of its own, so preparations can be joined with | and are tested one by one
  // with &.
  kNothing = 0,
  kChannelOneOpen = 1,
  kNoLpt1Port = 2,
  kLpt2Port = 4,
  kNoChannelMemory = 8,
};

struct OpenFailure {
  std::string_view why;
  // An owning string, unlike `why`: the names built as "com1:" + k65 are temporaries that a
  // string_view would outlive.
  std::string name;
  ChannelNumber number;
  unsigned prep;
  ErrorCode code;
  // True when the request passes every test made in memory and the failure comes from the
  // platform's own file open.
  bool asksDisk;
  friend std::ostream& operator<<(std::ostream& out, const OpenFailure& c) { return out << c.why; }
};

class OpenChannelFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(OpenChannelFailure, RaisesAndLeavesNoChannelBehind) {
  const OpenFailure& c = GetParam();
  DeviceMachine m;
  m.vm.addFile("PROG.BAS", kListing);
  if (c.prep & kNoLpt1Port) m.vm.setPortPresent(0, false);
  if (c.prep & kLpt2Port) m.vm.setPortPresent(1, true);
  m.devices.initDevices();
  // Comes after initDevices, which has to set the devices up first, and before the memory limit,
  // which would make this open fail too.
  if (c.prep & kChannelOneOpen) m.devices.openChannel(bytesOf("PROG.BAS"), 1, ChannelMode::Input);
  if (c.prep & kNoChannelMemory) m.devices.limitChannelMemoryForTest(0);
  // Both counts are taken after the preparation, because kChannelOneOpen opens a channel and a
  // file itself.
  const std::size_t channelsBefore = m.devices.openChannels();
  const std::size_t opensBefore = m.vm.calls(Call::OpenFile);

  EXPECT_EQ(raisedBy([&] { m.devices.openChannel(bytesOf(c.name), c.number, ChannelMode::Input); }),
            c.code);
  EXPECT_EQ(m.devices.openChannels(), channelsBefore);
  EXPECT_EQ(m.vm.calls(Call::OpenFile) - opensBefore, c.asksDisk ? 1u : 0u);
  // The only channel the preparation can open is a disk file, so the number of open files must
  // equal the number of channels.
  EXPECT_EQ(m.vm.openFiles(), channelsBefore);
}

// The two sides of the limit on COM options: 64 characters pass the length test and fail later
// with 68 because the device is not available, while 65 fail at once with 64.
const std::string k64(64, 'x');
const std::string k65(65, 'x');

// Cases that break two rules at once fix the order of the tests: name, channel number, number
// already open, device available, mode, memory, and last the disk. For example ".TXT" on an open
// number gives 52 and not 55, "lpt1:" without a port gives 68 and not 54, and "scrn:" without
// memory gives 54 and not 7. Changing that order changes which error a program sees. Only the last
// three cases reach the disk.
INSTANTIATE_TEST_SUITE_P(
    FailureTable, OpenChannelFailure,
    ::testing::Values(
        OpenFailure{"nothing before the colon", ":PROG.BAS", 1, kNothing, 52, false},
        OpenFailure{"a digit as the drive", "1:file", 1, kNothing, 52, false},
        OpenFailure{"not a device", "xyz:file", 1, kNothing, 52, false},
        OpenFailure{"device name too short", "lpt:", 1, kNothing, 52, false},
        OpenFailure{"device name too long", "lpt10:", 1, kNothing, 52, false},
        OpenFailure{"control character", "PR\x01G.BAS", 1, kNothing, 52, false},
        OpenFailure{"dot first", ".TXT", 1, kNothing, 52, false},
        OpenFailure{"dot in the extension", "A.B.X", 1, kNothing, 52, false},
        OpenFailure{"nine-character name", "ABCDEFGHI.TXT", 1, kNothing, 52, false},
        OpenFailure{"directory path", "D:\\TEXT\\PROG.BAS", 1, kNothing, 52, false},
        OpenFailure{"COM1 options too long", "com1:" + k65, 1, kNothing, 64, false},
        OpenFailure{"COM2 options too long", "COM2:" + k65, 1, kNothing, 64, false},
        OpenFailure{"COM1 options of 64", "com1:" + k64, 1, kNothing, 68, false},
        OpenFailure{"COM1 options follow no name rule", "com1:\x01..", 1, kNothing, 68, false},
        OpenFailure{"number 0", "PROG.BAS", 0, kNothing, 52, false},
        OpenFailure{"number 128", "PROG.BAS", 128, kNothing, 52, false},
        OpenFailure{"negative number", "PROG.BAS", -1, kNothing, 52, false},
        OpenFailure{"number already open", "PROG.BAS", 1, kChannelOneOpen, 55, false},
        OpenFailure{"name tested before the open number", ".TXT", 1, kChannelOneOpen, 52, false},
        OpenFailure{"number tested before the device", "cas1:", 0, kNothing, 52, false},
        OpenFailure{"open number tested before the device", "cas1:", 1, kChannelOneOpen, 55, false},
        OpenFailure{"CAS1", "cas1:", 1, kNothing, 68, false},
        OpenFailure{"COM1", "com1:", 1, kNothing, 68, false},
        OpenFailure{"COM2", "com2:", 1, kNothing, 68, false},
        OpenFailure{"LPT1 without a port", "lpt1:", 1, kNoLpt1Port, 68, false},
        OpenFailure{"LPT2 without a port", "lpt2:", 1, kNothing, 68, false},
        OpenFailure{"SCRN takes no input", "scrn:", 1, kNothing, 54, false},
        OpenFailure{"LPT1 takes no input", "lpt1:", 1, kNothing, 54, false},
        OpenFailure{"LPT2 takes no input", "LPT2:", 1, kLpt2Port, 54, false},
        OpenFailure{"mode tested before memory", "scrn:", 1, kNoChannelMemory, 54, false},
        OpenFailure{"no memory for a file channel", "PROG.BAS", 2, kNoChannelMemory, 7, false},
        OpenFailure{"no memory for a keyboard channel", "kybd:", 2, kNoChannelMemory, 7, false},
        OpenFailure{"no such file", "MISSING.BAS", 1, kNothing, 53, true},
        OpenFailure{"empty name", "a:", 1, kNothing, 53, true},
        OpenFailure{"file on another drive", "b:PROG.BAS", 1, kNothing, 53, true}),
    test_names::FieldName(&OpenFailure::why));

// ---- openChannel successes ----

struct OpenSuccess {
  std::string_view name;
  DeviceId device;
  // Counts from 1 for A. It is 0 when the name has no drive, and the channel keeps that 0 instead
  // of the current drive's number.
  std::uint8_t drive;
  // Eight characters of name and three of extension, padded with spaces and without the dot, in
  // the case the caller typed.
  std::string_view fileName;
  friend std::ostream& operator<<(std::ostream& out, const OpenSuccess& c) {
    return out << '"' << c.name << '"';
  }
};

class OpenChannelSuccess : public ::testing::TestWithParam<OpenSuccess> {};

TEST_P(OpenChannelSuccess, OpensOnTheNamedDriveOrDevice) {
  const OpenSuccess& c = GetParam();
  DeviceMachine m;
  // PROG exists only on drive 3, so the plain name "prog" can be found only if drive 0 leads to
  // the current drive. The other two files lie on drives 2 and 26 for "b:" and "z:".
  m.vm.setCurrentDrive(3);
  m.vm.addFile("PROG.BAS", kListing, 2);
  m.vm.addFile("PROG", kListing, 3);
  m.vm.addFile("FILE", kListing, 26);
  m.devices.initDevices();
  m.devices.openChannel(bytesOf(c.name), 7, ChannelMode::Input);

  const Channel* channel = m.devices.findChannel(7);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->number, 7);
  EXPECT_EQ(channel->mode, ChannelMode::Input);
  EXPECT_EQ(channel->device, c.device);
  // A device channel takes its width from the device table and reads no record. The case's drive
  // and file name are not compared for it.
  if (c.device != DeviceId::DiskFile) {
    EXPECT_EQ(channel->width, m.devices.device(c.device).width);
    EXPECT_EQ(m.vm.recordReads(), 0u);
    return;
  }
  EXPECT_EQ(channel->width, kUnlimitedWidth);
  EXPECT_EQ(channel->fileName.drive, c.drive);
  EXPECT_EQ(std::string(channel->fileName.name.begin(), channel->fileName.name.end()), c.fileName);
  // The first record is in the buffer before the open returns.
  EXPECT_EQ(m.vm.recordReads(), 1u);
  // Record 0 has been read, so 1 is the next one to ask for.
  EXPECT_EQ(channel->nextRecord, 1u);
  // The whole record counts as valid although the file has only eight bytes, so the comparison
  // below is cut to the length of the listing.
  EXPECT_EQ(channel->buffer.validCount, kRecordSize);
  EXPECT_EQ(channel->buffer.remainingCount, kRecordSize);
  EXPECT_EQ(bytesText(Bytes(channel->buffer.bytes.data(), kListing.size())), kListing);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenChannelSuccess,
    ::testing::Values(OpenSuccess{"b:prog.bas", DeviceId::DiskFile, 2, "prog    bas"},
                      OpenSuccess{"prog", DeviceId::DiskFile, 0, "prog       "},
                      OpenSuccess{"z:FILE", DeviceId::DiskFile, 26, "FILE       "},
                      OpenSuccess{"kybd:", DeviceId::KYBD, 0, ""},
                      OpenSuccess{"KYBD:ignored", DeviceId::KYBD, 0, ""}),
    [](const ::testing::TestParamInfo<OpenSuccess>& test) {
      return test_names::spelled(test.param.name);
    });

// The machine is a base class, so the test bodies can name `vm` and `devices` directly. It is
// complete before the constructor below adds the files and fills the device table.
class ChannelsTest : public ::testing::Test, protected DeviceMachine {
 protected:
  ChannelsTest() {
    vm.addFile("A.TXT", kListing);
    vm.addFile("B.TXT", kListing);
    devices.initDevices();
  }
  void open(std::string_view name, ChannelNumber number) {
    devices.openChannel(bytesOf(name), number, ChannelMode::Input);
  }
};

TEST_F(ChannelsTest, KeyboardChannelHasNoEndOfFileTest) {
  open("kybd:", 1);
  EXPECT_EQ(raisedBy([&] { devices.isEndOfFile(1); }), 5);
  // The refused test does not cost the program its channel.
  EXPECT_NE(devices.findChannel(1), nullptr);
}

TEST_F(ChannelsTest, EndOfFileTestOnANumberNotOpen) {
  open("A.TXT", 1);
  EXPECT_EQ(raisedBy([&] { devices.isEndOfFile(2); }), 52);
}

TEST_F(ChannelsTest, FailedOpenLeavesTheNumberFree) {
  EXPECT_EQ(raisedBy([&] { open("NONE.TXT", 1); }), 53);
  EXPECT_EQ(devices.findChannel(1), nullptr);
  // The same number is used again on purpose: a channel left over from the failed open would make
  // this one raise 55.
  open("A.TXT", 1);
  EXPECT_NE(devices.findChannel(1), nullptr);
}

TEST_F(ChannelsTest, CriticalErrorWhileOpeningLeavesTheNumberFree) {
  // The handler in DeviceMachine turns disk error 2 into code 71. The error strikes in the file
  // open itself, so no channel remains; an error while the first record is read leaves the channel
  // open instead.
  vm.failDrive(1, 2);
  EXPECT_EQ(raisedBy([&] { open("a:", 1); }), 71);
  EXPECT_EQ(devices.openChannels(), 0u);
  open("A.TXT", 1);
  EXPECT_EQ(devices.openChannels(), 1u);
}

TEST_F(ChannelsTest, FindChannelFindsOnlyOpenNumbers) {
  open("A.TXT", 1);
  // 127 is the highest number an open accepts; 128 is refused with 52.
  open("kybd:", 127);
  EXPECT_EQ(devices.findChannel(1)->device, DeviceId::DiskFile);
  EXPECT_EQ(devices.findChannel(127)->device, DeviceId::KYBD);
  // Numbers outside the valid range give a null pointer just like unused ones, without raising, so
  // callers need no range test of their own before a lookup.
  for (ChannelNumber n : {0, 2, 126, 128, -1}) {
    EXPECT_EQ(devices.findChannel(n), nullptr) << n;
  }
}

TEST_F(ChannelsTest, CloseAllWithNothingOpenDoesNothing) {
  devices.closeAllChannels();
  EXPECT_EQ(vm.calls(Call::CloseFile), 0u);
  EXPECT_EQ(devices.openChannels(), 0u);
}

TEST_F(ChannelsTest, CloseAllClosesEveryFileAndFreesTheNumbers) {
  open("A.TXT", 1);
  open("kybd:", 2);
  open("B.TXT", 3);
  devices.closeAllChannels();
  EXPECT_EQ(devices.openChannels(), 0u);
  EXPECT_EQ(vm.closes(), 2u);  // the keyboard channel has no file to close
  EXPECT_EQ(vm.openFiles(), 0u);
  // Opening on the old numbers again would raise 55 if either were still taken.
  open("A.TXT", 1);
  open("B.TXT", 3);
}

TEST_F(ChannelsTest, CloseAllLeavesThePrinterAlone) {
  devices.setDeviceWidth("lpt1:", 132);
  // device() gives access to the table entry itself, so the column set here is what
  // closeAllChannels would disturb if it reset the printers.
  devices.device(DeviceId::LPT1).column = 17;
  open("A.TXT", 1);
  devices.closeAllChannels();
  EXPECT_EQ(devices.printerTarget().width, 132);
  EXPECT_EQ(devices.device(DeviceId::LPT1).width, 132);
  EXPECT_EQ(devices.device(DeviceId::LPT1).column, 17);
}

TEST_F(ChannelsTest, CloseThatRaisesIsNotTriedAgain) {
  open("A.TXT", 1);
  open("kybd:", 2);
  open("B.TXT", 3);
  // The first file close fails, and that is the one for channel 3.
  vm.deliverAt(Call::CloseFile, 1, Event::CriticalError, 2);

  // The most recent Channel is closed first; its failed close takes it out all the same.
  EXPECT_EQ(raisedBy([&] { devices.closeAllChannels(); }), 71);
  EXPECT_EQ(devices.findChannel(3), nullptr);
  // The raise leaves closeAllChannels at once, so the channels opened earlier are still there and
  // a second call is needed for them.
  EXPECT_NE(devices.findChannel(2), nullptr);
  EXPECT_NE(devices.findChannel(1), nullptr);

  // The next close (a restart, the program's end) finishes the rest and does not meet the
  // failed Channel again.
  devices.closeAllChannels();
  EXPECT_EQ(devices.openChannels(), 0u);
  // One call was the failed close of channel 3 and one closed channel 1; the keyboard channel
  // needs none.
  EXPECT_EQ(vm.calls(Call::CloseFile), 2u);
  devices.closeAllChannels();
  EXPECT_EQ(vm.calls(Call::CloseFile), 2u);
}

}  // namespace
}  // namespace tarvelin::devtest

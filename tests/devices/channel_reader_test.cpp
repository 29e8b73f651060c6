/*
 * Checks how numbered input channels are opened, looked up, tested for end of file and closed, on
 * a simulated machine that counts platform calls and can be told to fail. Two tables drive
 * openChannel: one pairs bad requests with the error code raised and checks that nothing is left
 * open, the other checks the channel a good request produces. The remaining tests share a fixture
 * and follow sequences of opens and closes. In both tables and the fixture, files and ports are
 * set up before initDevices, and channels are opened after it.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <memory_resource>
#include <new>
#include <ostream>
#include <string>

#include "case_names.h"
#include "device_machine.h"
#include "devices/channel_reader.h"

namespace tarvelin::devtest {
namespace {

using platform::Call;
using platform::Event;

constexpr std::string_view kListing = "10 END\r\n";

// Memory for `room` Channels, after which it fails as a heap that has run out does.
class ScarceMemory final : public std::pmr::memory_resource {
 public:
  // room counts allocations, not bytes, whatever their size.
  explicit ScarceMemory(std::size_t room) : room_(room) {}

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    // The test comes before the decrement, so room_ stops at zero and further requests keep
    // failing.
    if (room_ == 0) throw std::bad_alloc();
    --room_;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  // Freeing a block does not raise room_, so a closed channel makes no space for another.
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
    std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  }
  // Two instances are never equal, even though both draw on the same heap, because each keeps its
  // own count.
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  std::size_t room_;
};

// ---- openChannel failures ----

enum Prep : unsigned {
  // Separate bits, so that one case can combine preparations, as kChannelOneOpen |
  // kNoChannelMemory does.
  kNothing = 0,
  kChannelOneOpen = 1,
  kNoLpt1Port = 2,
  kLpt2Port = 4,
  kNoChannelMemory = 8,
};

// asksDisk is true when the request must get as far as the platform's OpenFile call before it
// fails. name is a std::string because some rows build it by concatenation, and a view of that
// temporary would dangle.
struct OpenFailure {
  std::string_view why;
  std::string name;
  ChannelNumber number;
  unsigned prep;
  ErrorCode code;
  bool asksDisk;
  friend std::ostream& operator<<(std::ostream& out, const OpenFailure& c) { return out << c.why; }
};

class OpenChannelFailure : public ::testing::TestWithParam<OpenFailure> {};

// Prepares the machine, takes counts, makes the one failing open and compares the counts. A
// failure must leave the number of channels and of open files as they were, including the channel
// the preparation may have opened.
TEST_P(OpenChannelFailure, RaisesAndLeavesNoChannelBehind) {
  const OpenFailure& c = GetParam();
  // Out of memory: room for channel 1 of the preparation, and for no Channel after it.
  const std::size_t room = (c.prep & kNoChannelMemory) == 0
                               ? std::numeric_limits<std::size_t>::max()
                           : (c.prep & kChannelOneOpen) != 0 ? 1
                                                             : 0;
  // Declared before the machine and so destroyed after it, which lets channels still open at the
  // end give their blocks back.
  ScarceMemory memory(room);
  DeviceMachine m(memory);
  m.vm.addFile("PROG.BAS", kListing);
  if (c.prep & kNoLpt1Port) m.vm.setPortPresent(0, false);
  if (c.prep & kLpt2Port) m.vm.setPortPresent(1, true);
  m.devices.initDevices();
  if (c.prep & kChannelOneOpen) m.channels.openChannel(bytesOf("PROG.BAS"), 1, ChannelMode::Input);
  const std::size_t channelsBefore = m.channels.openChannels();
  // Taken after the preparation, whose own open of PROG.BAS would otherwise be counted against the
  // failing request.
  const std::size_t opensBefore = m.vm.calls(Call::OpenFile);

  EXPECT_EQ(
      raisedBy([&] { m.channels.openChannel(bytesOf(c.name), c.number, ChannelMode::Input); }),
      c.code);
  EXPECT_EQ(m.channels.openChannels(), channelsBefore);
  EXPECT_EQ(m.vm.calls(Call::OpenFile) - opensBefore, c.asksDisk ? 1u : 0u);
  // The only channel that can be open here is the preparation's disk file, so open files and open
  // channels must agree.
  EXPECT_EQ(m.vm.openFiles(), channelsBefore);
}

// The two sides of the limit on COM options: 64 characters pass the length test and fail later
// with 68, 65 are refused with 64.
const std::string k64(64, 'x');
const std::string k65(65, 'x');

// Rows that break two rules at once fix the order of the tests: name, number range, number already
// open, device present, mode, memory, disk. For example "cas1:" as number 0 raises 52 rather than
// 68, and "scrn:" with no memory raises 54 rather than 7. Keep those rows when changing
// openChannel, since the others pass in more than one order.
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
        OpenFailure{"no memory for a second channel", "kybd:", 2,
                    kChannelOneOpen | kNoChannelMemory, 7, false},
        OpenFailure{"no such file", "MISSING.BAS", 1, kNothing, 53, true},
        OpenFailure{"empty name", "a:", 1, kNothing, 53, true},
        OpenFailure{"file on another drive", "b:PROG.BAS", 1, kNothing, 53, true}),
    test_names::FieldName(&OpenFailure::why));

// ---- openChannel successes ----

struct OpenSuccess {
  // drive is 0 when the name gives none. fileName is the stored form: eight characters of name and
  // three of extension, padded with blanks and without the dot. For a device that is not a disk
  // file neither field is compared.
  std::string_view name;
  DeviceId device;
  std::uint8_t drive;
  std::string_view fileName;
  friend std::ostream& operator<<(std::ostream& out, const OpenSuccess& c) {
    return out << '"' << c.name << '"';
  }
};

class OpenChannelSuccess : public ::testing::TestWithParam<OpenSuccess> {};

// PROG exists only on drive 3, the current one, so "prog" opens only if a missing drive letter
// means the current drive; the channel still records 0, not 3. "b:" gives drive 2 and "z:" 26.
TEST_P(OpenChannelSuccess, OpensOnTheNamedDriveOrDevice) {
  const OpenSuccess& c = GetParam();
  DeviceMachine m;
  m.vm.setCurrentDrive(3);
  m.vm.addFile("PROG.BAS", kListing, 2);
  m.vm.addFile("PROG", kListing, 3);
  m.vm.addFile("FILE", kListing, 26);
  m.devices.initDevices();
  m.channels.openChannel(bytesOf(c.name), 7, ChannelMode::Input);

  const Channel* channel = m.channels.findChannel(7);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->number, 7);
  EXPECT_EQ(channel->mode, ChannelMode::Input);
  EXPECT_EQ(channel->device, c.device);
  // A device channel takes its width from the device and reads no record on opening.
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
  EXPECT_EQ(channel->nextRecord, 1u);
  // The counts are those of a whole record; only the eight bytes of kListing are compared.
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

// Inherits the machine so that test bodies can use vm, devices and channels directly. GoogleTest
// builds a new fixture for each test, so no channel carries over.
class ChannelsTest : public ::testing::Test, protected DeviceMachine {
 protected:
  ChannelsTest() {
    vm.addFile("A.TXT", kListing);
    vm.addFile("B.TXT", kListing);
    devices.initDevices();
  }
  void open(std::string_view name, ChannelNumber number) {
    channels.openChannel(bytesOf(name), number, ChannelMode::Input);
  }
};

// The error is 5, not the 52 of a number that is not open, and the channel stays open after it.
TEST_F(ChannelsTest, KeyboardChannelHasNoEndOfFileTest) {
  open("kybd:", 1);
  EXPECT_EQ(raisedBy([&] { channels.isEndOfFile(1); }), 5);
  EXPECT_NE(channels.findChannel(1), nullptr);
}

TEST_F(ChannelsTest, EndOfFileTestOnANumberNotOpen) {
  open("A.TXT", 1);
  EXPECT_EQ(raisedBy([&] { channels.isEndOfFile(2); }), 52);
}

// The second open would raise 55 if the failed one had kept number 1.
TEST_F(ChannelsTest, FailedOpenLeavesTheNumberFree) {
  EXPECT_EQ(raisedBy([&] { open("NONE.TXT", 1); }), 53);
  EXPECT_EQ(channels.findChannel(1), nullptr);
  open("A.TXT", 1);
  EXPECT_NE(channels.findChannel(1), nullptr);
}

// In the failure table "a:" raises 53 for a file not found; here the drive itself fails, and the
// code is 71.
TEST_F(ChannelsTest, CriticalErrorWhileOpeningLeavesTheNumberFree) {
  vm.failDrive(1, 2);
  EXPECT_EQ(raisedBy([&] { open("a:", 1); }), 71);
  EXPECT_EQ(channels.openChannels(), 0u);
  open("A.TXT", 1);
  EXPECT_EQ(channels.openChannels(), 1u);
}

TEST_F(ChannelsTest, FindChannelFindsOnlyOpenNumbers) {
  open("A.TXT", 1);
  open("kybd:", 127);
  EXPECT_EQ(channels.findChannel(1)->device, DeviceId::DiskFile);
  EXPECT_EQ(channels.findChannel(127)->device, DeviceId::KYBD);
  // The neighbours of both open numbers, and numbers outside the valid range, give a null pointer
  // instead of raising an error.
  for (ChannelNumber n : {0, 2, 126, 128, -1}) {
    EXPECT_EQ(channels.findChannel(n), nullptr) << n;
  }
}

TEST_F(ChannelsTest, CloseAllWithNothingOpenDoesNothing) {
  channels.closeAllChannels();
  EXPECT_EQ(vm.calls(Call::CloseFile), 0u);
  EXPECT_EQ(channels.openChannels(), 0u);
}

TEST_F(ChannelsTest, CloseAllClosesEveryFileAndFreesTheNumbers) {
  open("A.TXT", 1);
  open("kybd:", 2);
  open("B.TXT", 3);
  channels.closeAllChannels();
  EXPECT_EQ(channels.openChannels(), 0u);
  EXPECT_EQ(vm.closes(), 2u);  // the keyboard channel has no file to close
  EXPECT_EQ(vm.openFiles(), 0u);
  // Opening the same numbers again raises nothing, which shows that they were freed.
  open("A.TXT", 1);
  open("B.TXT", 3);
}

// Width and column belong to the device, not to a channel, so closing channels must not reset
// them.
TEST_F(ChannelsTest, CloseAllLeavesThePrinterAlone) {
  devices.setDeviceWidth("lpt1:", 132);
  devices.device(DeviceId::LPT1).column = 17;
  open("A.TXT", 1);
  channels.closeAllChannels();
  EXPECT_EQ(devices.printerTarget().width, 132);
  EXPECT_EQ(devices.device(DeviceId::LPT1).width, 132);
  EXPECT_EQ(devices.device(DeviceId::LPT1).column, 17);
}

// Channels close in the order 3, 2, 1, and the error strikes the first CloseFile call, that of
// channel 3. It ends the pass at once, so 2 and 1 are still open.
TEST_F(ChannelsTest, CloseThatRaisesIsNotTriedAgain) {
  open("A.TXT", 1);
  open("kybd:", 2);
  open("B.TXT", 3);
  vm.deliverAt(Call::CloseFile, 1, Event::CriticalError, 2);

  // The most recent Channel is closed first; its failed close takes it out all the same.
  EXPECT_EQ(raisedBy([&] { channels.closeAllChannels(); }), 71);
  EXPECT_EQ(channels.findChannel(3), nullptr);
  EXPECT_NE(channels.findChannel(2), nullptr);
  EXPECT_NE(channels.findChannel(1), nullptr);

  // The next close (a restart, the program's end) finishes the rest and does not meet the
  // failed Channel again.
  channels.closeAllChannels();
  EXPECT_EQ(channels.openChannels(), 0u);
  // One call is the failed close of channel 3, the other the close of channel 1; the keyboard
  // channel makes none. A second try at channel 3 would make it three.
  EXPECT_EQ(vm.calls(Call::CloseFile), 2u);
  channels.closeAllChannels();
  EXPECT_EQ(vm.calls(Call::CloseFile), 2u);
}

}  // namespace
}  // namespace tarvelin::devtest

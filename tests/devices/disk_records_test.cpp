/*
 * Checks how a Channel turns a disk file into a stream of bytes, read in records of 128. Opening
 * the file already reads the first record; later ones are fetched by readByte or isEndOfFile when
 * the buffer is used up, and the machine's count of record reads shows when that happens. The
 * first tests cover the end of the data, the buffering and giving a byte back. The last one makes
 * a record fail at three different moments and checks that the channel survives and can still be
 * closed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "device_machine.h"
#include "devices/channel_reader.h"

namespace tarvelin::devtest {
namespace {

using platform::Call;

class DiskRecordsTest : public ::testing::Test, protected DeviceMachine {
 protected:
  // Runs once the DeviceMachine base is complete, so the tests start with the device table already
  // set up.
  DiskRecordsTest() { devices.initDevices(); }

  Channel& openFile(std::string_view bytes) {
    vm.addFile("DATA.TXT", bytes);
    channels.openChannel(bytesOf("DATA.TXT"), 1, ChannelMode::Input);
    return *channels.findChannel(1);
  }

  // Every byte readByte delivers until it reports the end.
  std::string drain(Channel& channel) {
    std::string out;
    // The loop tests whether a byte came, not its value, so zero bytes are collected and do not
    // stop it.
    while (const std::optional<std::uint8_t> byte = channels.readByte(channel)) {
      out += static_cast<char>(*byte);
    }
    return out;
  }
};

TEST_F(DiskRecordsTest, EndByteEndsTheDataForGood) {
  // The length 9 is given because the data holds a zero byte, at which a plain literal would be
  // cut off.
  Channel& channel = openFile(std::string("AB\0C\x1AXY\r\n", 9));
  EXPECT_EQ(drain(channel), std::string("AB\0C", 4));
  EXPECT_EQ(channels.readByte(channel), std::nullopt);
  EXPECT_EQ(channels.isEndOfFile(1), -1);
  EXPECT_EQ(channels.readByte(channel), std::nullopt);
}

// 200 bytes take two records, 256 bytes in all, so 256 - 200 = 56 zero bytes follow the data.
TEST_F(DiskRecordsTest, LastRecordIsFilledWithZeroBytes) {
  const std::string data(200, 'q');
  Channel& channel = openFile(data);
  EXPECT_EQ(drain(channel), data + std::string(56, '\0'));
  EXPECT_EQ(vm.recordReads(), 3u);  // two records, then the read that finds no more
  // The end is remembered: asking again must not cost another record read.
  EXPECT_EQ(channels.isEndOfFile(1), -1);
  EXPECT_EQ(vm.recordReads(), 3u);
}

TEST_F(DiskRecordsTest, PlatformIsCalledOnlyWhenTheBufferIsUsedUp) {
  std::string data;
  // The letters tell the records apart: byte 128 is 'y', as 128 % 26 is 24, while byte 0 is 'a',
  // so delivering the first record twice would show.
  for (int i = 0; i < 256; ++i) data += static_cast<char>('a' + i % 26);
  Channel& channel = openFile(data);
  EXPECT_EQ(vm.recordReads(), 1u);
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(channels.isEndOfFile(1), 0);
    EXPECT_EQ(channels.readByte(channel), static_cast<std::uint8_t>(data[i]));
  }
  EXPECT_EQ(vm.recordReads(), 1u);
  // The end-of-file test looks into the next record, and the byte read then uses it.
  EXPECT_EQ(channels.isEndOfFile(1), 0);
  EXPECT_EQ(vm.recordReads(), 2u);
  EXPECT_EQ(channels.readByte(channel), static_cast<std::uint8_t>(data[128]));
  EXPECT_EQ(vm.recordReads(), 2u);
  // Records count from 0, so after records 0 and 1 the next one is 2.
  EXPECT_EQ(channel.nextRecord, 2u);
}

// 'Y' is byte 127, the last of the first record, and 'Z' is byte 128, the first of the second.
// Giving either back must work inside the buffer, so the count stays at two reads.
TEST_F(DiskRecordsTest, UnreadGivesBackTheByteJustRead) {
  std::string data(127, 'x');
  data += "YZ";
  Channel& channel = openFile(data);
  for (int i = 0; i < 127; ++i) channels.readByte(channel);
  EXPECT_EQ(channels.readByte(channel), 'Y');
  channels.unreadByte(channel);
  EXPECT_EQ(channels.readByte(channel), 'Y');
  // Across the record boundary: the first byte of the new record.
  EXPECT_EQ(channels.readByte(channel), 'Z');
  channels.unreadByte(channel);
  EXPECT_EQ(channels.readByte(channel), 'Z');
  EXPECT_EQ(vm.recordReads(), 2u);
}

// Both calls raise 5, and no key may be taken from the keyboard on the way.
TEST_F(DiskRecordsTest, KeyboardChannelIsNotReadByteByByte) {
  channels.openChannel(bytesOf("kybd:"), 2, ChannelMode::Input);
  Channel& keyboard = *channels.findChannel(2);
  EXPECT_EQ(raisedBy([&] { channels.readByte(keyboard); }), 5);
  EXPECT_EQ(raisedBy([&] { channels.unreadByte(keyboard); }), 5);
  EXPECT_EQ(vm.calls(Call::KeyRead), 0u);
}

// Where a critical error strikes: the first record (inside the open), or the second, met by
// the end-of-file test or by a byte read.
enum class Strike { Open, EndOfFileTest, ByteRead };

// GoogleTest finds this overload by its name and uses it to show the parameter in messages.
void PrintTo(Strike strike, std::ostream* os) {
  *os << (strike == Strike::Open            ? "open"
          : strike == Strike::EndOfFileTest ? "end-of-file test"
                                            : "byte read");
}

class CriticalErrorWhileReading : public ::testing::TestWithParam<std::tuple<Strike, std::uint8_t>>,
                                  protected DeviceMachine {};

TEST_P(CriticalErrorWhileReading, RaisesByTheDiskErrorAndLeavesTheChannelOpen) {
  const auto [strike, dosError] = GetParam();
  // The same mapping as in CriticalErrorRaiser, which raises these codes.
  const ErrorCode expected = dosError == 0 ? 70 : dosError == 2 ? 71 : 72;
  devices.initDevices();
  vm.addFile("DATA.TXT", std::string(200, 'd'));
  // Record 0 is read by the open itself; record 1 is asked for only after 128 bytes have been
  // used. The file has 200 bytes so that record 1 exists.
  vm.failRecord("DATA.TXT", strike == Strike::Open ? 0 : 1, dosError);

  const auto open = [&] { channels.openChannel(bytesOf("DATA.TXT"), 1, ChannelMode::Input); };
  if (strike == Strike::Open) {
    EXPECT_EQ(raisedBy(open), expected);
  } else {
    open();
    Channel& channel = *channels.findChannel(1);
    // Uses up the first record, so the next call, whichever it is, has to fetch the failing one.
    for (int i = 0; i < 128; ++i) channels.readByte(channel);
    if (strike == Strike::EndOfFileTest) {
      EXPECT_EQ(raisedBy([&] { channels.isEndOfFile(1); }), expected);
    } else {
      EXPECT_EQ(raisedBy([&] { channels.readByte(channel); }), expected);
    }
  }

  // The channel stays open even when the error came from inside openChannel, so the caller still
  // has to close it.
  Channel* channel = channels.findChannel(1);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channels.openChannels(), 1u);
  // The abandoned read is not counted as done: the record is asked for again.
  const std::size_t readsBefore = vm.recordReads();
  EXPECT_EQ(raisedBy([&] { channels.isEndOfFile(1); }), expected);
  EXPECT_EQ(vm.recordReads(), readsBefore + 1);
  channels.closeAllChannels();
  // One close for the file in every case, the failed open included.
  EXPECT_EQ(vm.closes(), 1u);
}

// Three moments by three errors gives nine cases; 7 stands for the errors other than 0 and 2,
// which share code 72.
INSTANTIATE_TEST_SUITE_P(
    Disk, CriticalErrorWhileReading,
    ::testing::Combine(::testing::Values(Strike::Open, Strike::EndOfFileTest, Strike::ByteRead),
                       ::testing::Values(std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{7})),
    [](const ::testing::TestParamInfo<std::tuple<Strike, std::uint8_t>>& test) {
      const Strike strike = std::get<0>(test.param);
      const std::string where = strike == Strike::Open            ? "Open"
                                : strike == Strike::EndOfFileTest ? "EndOfFileTest"
                                                                  : "ByteRead";
      return where + "DosError" + std::to_string(std::get<1>(test.param));
    });

}  // namespace
}  // namespace tarvelin::devtest

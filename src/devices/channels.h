#pragma once

// Numbered channels, the device table, the rules that turn a typed name into a device or a
// disk file name, and the 128-byte record buffer all disk reading goes through.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/bytes.h"
#include "platform/control_codes.h"
#include "platform/platform.h"
#include "runtime/print_target.h"
#include "runtime/text_storage.h"

namespace tarvelin {

using ChannelNumber = std::int16_t;

inline constexpr ChannelNumber kMaxChannelNumber = 127;
inline constexpr std::size_t kRecordSize = platform::kRecordBytes;
inline constexpr std::uint8_t kDefaultPrinterWidth = 80;

// The eight named devices in table order, which is also the order names are matched in.
enum class DeviceId : std::uint8_t { KYBD, SCRN, CAS1, COM1, COM2, LPT1, LPT2, LPT3, DiskFile };
inline constexpr std::size_t kDeviceCount = 8;

enum class ChannelMode : std::uint8_t { Input };

using RecordBytes = std::span<const std::uint8_t, kRecordSize>;

struct RecordBuffer {
  std::array<std::uint8_t, kRecordSize> bytes{};
  // 1 where the byte at the same place is a control code, marked once as the record is read,
  // so that a line's end is found with one search of the marks.
  std::array<std::uint8_t, kRecordSize> controls{};
  std::uint8_t validCount = 0;      // 128 while a record is held, 0 once the data has ended
  std::uint8_t remainingCount = 0;  // bytes not yet consumed; the next is at 128 - this
};

struct Channel final : InputSource {
  ChannelNumber number = 0;
  ChannelMode mode = ChannelMode::Input;
  DeviceId device = DeviceId::DiskFile;
  std::uint8_t width = 255;
  platform::FileControlName fileName;
  RecordBuffer buffer;
  std::uint32_t nextRecord = 0;
  platform::FileHandle file = 0;
  std::unique_ptr<Channel> next;  // the channel list, most recently opened first
};

struct DeviceEntry {
  std::string_view name;
  bool acceptsInput = false;
  bool available = false;
  std::uint8_t width = 0;
  std::uint8_t column = 0;
};

// What parseDevicePrefix finds before the colon.
struct DevicePrefix {
  enum class Kind : std::uint8_t { None, Drive, Device } kind = Kind::None;
  std::uint8_t drive = 0;                // Kind::Drive: 1..26
  DeviceId device = DeviceId::DiskFile;  // Kind::Device
  Bytes rest;                            // everything after the colon (or the whole name)
};

// nullopt: the name is bad.
std::optional<DevicePrefix> parseDevicePrefix(Bytes name);

// The printer print target's own settings; the printer output reads them.
struct PrinterTargetSettings {
  DeviceId device = DeviceId::LPT1;
  std::uint8_t width = kDefaultPrinterWidth;
};

// Owns the device table and the channel list.
class Devices {
 public:
  // `screen` gives SCRN its width and column.
  Devices(platform::Disk& disk, platform::Printer& printer, const PrintTarget& screen);
  ~Devices();

  void initDevices();
  void setDeviceWidth(Bytes deviceName, std::int16_t width);
  void setDeviceWidth(std::string_view deviceName, std::int16_t width) {
    setDeviceWidth(bytesOf(deviceName), width);
  }
  void openChannel(Bytes fileName, ChannelNumber number, ChannelMode mode);
  void openChannel(const TextValue& fileName, ChannelNumber number, ChannelMode mode) {
    openChannel(fileName.bytes(), number, mode);
  }
  // -1 at the end, 0 otherwise.
  std::int16_t isEndOfFile(ChannelNumber number);
  void closeAllChannels();

  Channel* findChannel(ChannelNumber number);
  // nullopt at the end of the data.
  std::optional<std::uint8_t> readByte(Channel& channel) {
    // Most bytes are already in the record buffer; the rest of the rules are for the byte
    // that needs a record, the end byte and the Channels that are no disk file.
    RecordBuffer& buffer = channel.buffer;
    if (channel.device == DeviceId::DiskFile && buffer.remainingCount != 0) {
      const std::uint8_t byte = buffer.bytes[kRecordSize - buffer.remainingCount];
      if (byte != platform::control::kEndOfFile) {
        --buffer.remainingCount;
        return byte;
      }
    }
    return readByteFromRecords(channel);
  }
  void unreadByte(Channel& channel);
  // The bytes of a disk Channel's record buffer that are not yet consumed (none for a
  // device), for a reader that takes a run of ordinary bytes at once. consumeBytes then
  // consumes the first `count` of them, as that many readByte calls would; the run it
  // consumes must hold no end byte, whose reading ends the data.
  Bytes bufferedBytes(const Channel& channel) const {
    // A device Channel needs no test of its own: its record buffer is never filled, so its
    // remainingCount stays 0 and nothing is buffered.
    const RecordBuffer& buffer = channel.buffer;
    return Bytes(buffer.bytes).subspan(kRecordSize - buffer.remainingCount);
  }
  // The control marks of bufferedBytes, place for place.
  Bytes bufferedControls(const Channel& channel) const {
    const RecordBuffer& buffer = channel.buffer;
    return Bytes(buffer.controls).subspan(kRecordSize - buffer.remainingCount);
  }
  // The whole record buffer, the bytes already consumed included, for a reader that copies
  // the record whole.
  RecordBytes recordBytes(const Channel& channel) const { return channel.buffer.bytes; }
  void consumeBytes(Channel& channel, std::size_t count) {
    channel.buffer.remainingCount =
        static_cast<std::uint8_t>(channel.buffer.remainingCount - count);
  }
  void readRecord(Channel& channel);
  // Makes sure the record buffer of a disk Channel holds a byte not yet consumed: when it is
  // used up, the next record is read, as readByte reads it. False once the data has ended.
  // A device Channel raises as readByte does.
  bool refillRecordBuffer(Channel& channel);

  DeviceEntry& device(DeviceId id) { return table_[static_cast<std::size_t>(id)]; }
  const DeviceEntry& device(DeviceId id) const { return table_[static_cast<std::size_t>(id)]; }
  PrinterTargetSettings& printerTarget() { return printerTarget_; }
  std::size_t openChannels() const;

  // Lets a test run the channel memory out: once `channels` more Channels have been made,
  // opening raises 7 "Out of memory" as a failed allocation does.
  void limitChannelMemoryForTest(std::size_t channels) { channelMemoryLeft_ = channels; }

 private:
  std::optional<std::uint8_t> readByteFromRecords(Channel& channel);
  // Raises 68 "Device Unavailable" for a device row that is not available.
  void requireAvailable(DeviceId id) const;
  // Raises for a Channel that is no disk file: 68 when its device is not available, else 5
  // "Illegal function call".
  void requireDiskFile(const Channel& channel) const;
  // Raises 7 "Out of memory" when no Channel can be made.
  std::unique_ptr<Channel> allocateChannel();
  // Raises 52 "Bad file number" when no Channel has the number.
  Channel& requireChannel(ChannelNumber number);

  platform::Disk& disk_;
  platform::Printer& printer_;
  const PrintTarget& screen_;
  std::array<DeviceEntry, kDeviceCount> table_;
  PrinterTargetSettings printerTarget_;
  std::unique_ptr<Channel> head_;
  std::optional<std::size_t> channelMemoryLeft_;
};

}  // namespace tarvelin

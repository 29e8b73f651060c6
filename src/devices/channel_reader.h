#pragma once

// The numbered channels: opening a typed name on a device or a disk file, the end-of-file
// test, closing, and the 128-byte record buffer all disk reading goes through.

#include <array>
#include <cstdint>
#include <forward_list>
#include <memory_resource>
#include <optional>

#include "devices/device_table.h"
#include "platform/bytes.h"
#include "platform/platform.h"
#include "runtime/print_target.h"
#include "runtime/text_storage.h"

namespace tarvelin {

using ChannelNumber = std::int16_t;

inline constexpr ChannelNumber kMaxChannelNumber = 127;
inline constexpr std::size_t kRecordSize = platform::kRecordBytes;

enum class ChannelMode : std::uint8_t { Input };

struct RecordBuffer {
  // The record, then a zero byte that nothing overwrites: the zero byte has a rule of its own
  // for the line reader, so its search for such bytes needs no count to stop at the end.
  std::array<std::uint8_t, kRecordSize + 1> bytes{};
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
};

// Owns the channel list; the device table says which devices a channel may be opened on.
// Files are closed only by closeAllChannels: a close can raise, which a destructor must not.
class ChannelReader {
 public:
  // Channels are made from `memory`: when it runs out, opening raises 7 "Out of memory".
  ChannelReader(platform::Disk& disk, const DeviceTable& devices,
                std::pmr::memory_resource& memory = *std::pmr::new_delete_resource());

  void openChannel(Bytes fileName, ChannelNumber number, ChannelMode mode);
  void openChannel(const TextValue& fileName, ChannelNumber number, ChannelMode mode) {
    openChannel(fileName.bytes(), number, mode);
  }
  // -1 at the end, 0 otherwise.
  std::int16_t isEndOfFile(ChannelNumber number);
  void closeAllChannels();
  Channel* findChannel(ChannelNumber number);
  std::size_t openChannels() const;

  // nullopt at the end of the data.
  std::optional<std::uint8_t> readByte(Channel& channel);
  void unreadByte(Channel& channel);
  // Raises for a Channel that is no disk file: 68 when its device is not available, else 5
  // "Illegal function call". What reads a Channel's bytes asks this first.
  void requireDiskFile(const Channel& channel) const {
    // A disk file is always available, so only a device Channel has anything to check.
    if (channel.device != DeviceId::DiskFile) refuseDevice(channel);
  }
  // The bytes of a disk Channel's record buffer not yet consumed; when the buffer is used up,
  // the next record is read first, as readByte reads it. Empty once the data has ended. A zero
  // byte follows them, the buffer's last. The Channel must be a disk file (requireDiskFile).
  Bytes pendingBytes(Channel& channel);
  // Consumes the first `count` of pendingBytes, as that many readByte calls would. They must
  // hold no end byte, since reading one ends the data.
  void consumeBytes(Channel& channel, std::size_t count);

 private:
  void readRecord(Channel& channel);
  [[noreturn]] void refuseDevice(const Channel& channel) const;
  // Raises 52 "Bad file number" when no Channel has the number.
  Channel& requireChannel(ChannelNumber number);

  platform::Disk& disk_;
  const DeviceTable& devices_;
  // The most recently opened first. A list keeps every Channel where it was made, so the
  // input selection can point at one.
  std::pmr::forward_list<Channel> channels_;
};

inline Bytes ChannelReader::pendingBytes(Channel& channel) {
  RecordBuffer& buffer = channel.buffer;
  if (buffer.remainingCount == 0 && buffer.validCount != 0) readRecord(channel);
  return Bytes(buffer.bytes).subspan(kRecordSize - buffer.remainingCount, buffer.remainingCount);
}

inline void ChannelReader::consumeBytes(Channel& channel, std::size_t count) {
  channel.buffer.remainingCount = static_cast<std::uint8_t>(channel.buffer.remainingCount - count);
}

}  // namespace tarvelin

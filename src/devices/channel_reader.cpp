#include "devices/channel_reader.h"

#include <iterator>
#include <new>

#include "devices/device_names.h"
#include "platform/control_codes.h"
#include "platform/file_names.h"
#include "runtime/error_codes.h"

namespace tarvelin {

namespace {

constexpr std::size_t kMaxComRestLength = 64;
constexpr auto kFullRecord = static_cast<std::uint8_t>(kRecordSize);

void endData(RecordBuffer& buffer) {
  buffer.validCount = 0;
  buffer.remainingCount = 0;
}

}  // namespace

ChannelReader::ChannelReader(platform::Disk& disk, const DeviceTable& devices,
                             std::pmr::memory_resource& memory)
    : disk_(disk), devices_(devices), channels_(&memory) {}

void ChannelReader::openChannel(Bytes fileName, ChannelNumber number, ChannelMode mode) {
  const std::optional<DevicePrefix> prefix = parseDevicePrefix(fileName);
  if (!prefix) raiseError(error::kBadFileNumber);
  const DeviceId target =
      prefix->kind == DevicePrefix::Kind::Device ? prefix->device : DeviceId::DiskFile;

  // The serial ports take options after the colon rather than a file name.
  platform::FileControlName diskName;
  if (target == DeviceId::COM1 || target == DeviceId::COM2) {
    if (prefix->rest.size() > kMaxComRestLength) raiseError(error::kBadFileName);
  } else {
    const std::optional<platform::FileControlName> filled =
        platform::fillFileControlName(prefix->rest, prefix->drive);
    if (!filled) raiseError(error::kBadFileNumber);
    diskName = *filled;
  }

  if (number < 1 || number > kMaxChannelNumber) raiseError(error::kBadFileNumber);
  if (findChannel(number) != nullptr) raiseError(error::kFileAlreadyOpen);
  devices_.requireAvailable(target);
  if (target != DeviceId::DiskFile && !devices_.device(target).acceptsInput) {
    raiseError(error::kBadFileMode);
  }

  // The Channel is made in a list of its own and joins the channel list only once its file
  // is open, so a failed open, whether the platform reports it or a critical error abandons
  // it, leaves the number free.
  std::pmr::forward_list<Channel> opening(channels_.get_allocator());
  try {
    opening.emplace_front();
  } catch (const std::bad_alloc&) {
    raiseError(error::kOutOfMemory);
  }
  Channel& channel = opening.front();
  channel.number = number;
  channel.mode = mode;
  channel.device = target;
  channel.width = target == DeviceId::DiskFile ? kUnlimitedWidth : devices_.device(target).width;

  if (target == DeviceId::DiskFile) {
    channel.fileName = diskName;
    const std::optional<platform::FileHandle> file = disk_.openFile(diskName, prefix->rest);
    if (!file) raiseError(error::kFileNotFound);
    channel.file = *file;
  }
  channels_.splice_after(channels_.before_begin(), opening);

  // A failure while the first record is read leaves the Channel open, like any later read.
  if (channel.device == DeviceId::DiskFile) {
    channel.nextRecord = 0;
    readRecord(channel);
  }
}

void ChannelReader::closeAllChannels() {
  while (!channels_.empty()) {
    // Out of the list before its file is closed: a close that raises must not leave the
    // Channel behind to be closed again, and fail again, by every later restart and end.
    const DeviceId device = channels_.front().device;
    const platform::FileHandle file = channels_.front().file;
    channels_.pop_front();
    if (device == DeviceId::DiskFile) disk_.closeFile(file);
  }
}

Channel* ChannelReader::findChannel(ChannelNumber number) {
  for (Channel& channel : channels_) {
    if (channel.number == number) return &channel;
  }
  return nullptr;
}

Channel& ChannelReader::requireChannel(ChannelNumber number) {
  Channel* channel = findChannel(number);
  if (channel == nullptr) raiseError(error::kBadFileNumber);
  return *channel;
}

std::size_t ChannelReader::openChannels() const {
  return static_cast<std::size_t>(std::distance(channels_.begin(), channels_.end()));
}

void ChannelReader::refuseDevice(const Channel& channel) const {
  devices_.requireAvailable(channel.device);
  // This program reads no keyboard Channel byte by byte: its one reader of lines works on
  // disk files only.
  raiseError(error::kIllegalFunctionCall);
}

void ChannelReader::readRecord(Channel& channel) {
  RecordBuffer& buffer = channel.buffer;
  // Until the platform answers, a record is due and nothing of it is consumed: a critical
  // error that abandons the read leaves the Channel to read the same record again.
  buffer.validCount = kFullRecord;
  buffer.remainingCount = 0;
  // The platform fills the whole buffer, the zero bytes after the end of a partial last
  // record included, so nothing of the record before can show through.
  const platform::RecordRead result =
      disk_.readRecord(channel.file, channel.nextRecord,
                       std::span<std::uint8_t, kRecordSize>(buffer.bytes.data(), kRecordSize));
  ++channel.nextRecord;
  if (result == platform::RecordRead::Whole || result == platform::RecordRead::Partial) {
    buffer.remainingCount = kFullRecord;
  } else {
    endData(buffer);
  }
}

std::optional<std::uint8_t> ChannelReader::readByte(Channel& channel) {
  requireDiskFile(channel);
  const Bytes pending = pendingBytes(channel);
  if (pending.empty()) return std::nullopt;
  const std::uint8_t byte = pending.front();
  if (byte == platform::control::kEndOfFile) {
    // The end byte ends the data for good: nothing after it is ever delivered.
    endData(channel.buffer);
    return std::nullopt;
  }
  consumeBytes(channel, 1);
  return byte;
}

void ChannelReader::unreadByte(Channel& channel) {
  requireDiskFile(channel);
  if (channel.buffer.remainingCount < kFullRecord) ++channel.buffer.remainingCount;
}

std::int16_t ChannelReader::isEndOfFile(ChannelNumber number) {
  // The next byte is looked at, not consumed: a used-up buffer is refilled first, and the
  // test is at the end when there is no byte or the byte is the end byte.
  Channel& channel = requireChannel(number);
  requireDiskFile(channel);
  const Bytes pending = pendingBytes(channel);
  return pending.empty() || pending.front() == platform::control::kEndOfFile ? -1 : 0;
}

}  // namespace tarvelin

#include "devices/channels.h"
#include "devices/device_errors.h"

// Reading a disk Channel through its 128-byte record buffer. The platform is called only
// when the buffer is used up, once per record.

namespace tarvelin {

namespace {

constexpr auto kFullRecord = static_cast<std::uint8_t>(kRecordSize);

std::uint8_t nextByteOf(const RecordBuffer& buffer) {
  return buffer.bytes[kRecordSize - buffer.remainingCount];
}

void endData(RecordBuffer& buffer) {
  buffer.validCount = 0;
  buffer.remainingCount = 0;
}

}  // namespace

void Devices::readRecord(Channel& channel) {
  requireAvailable(channel.device);
  if (channel.device != DeviceId::DiskFile) raiseError(device_error::kIllegalFunctionCall);
  RecordBuffer& buffer = channel.buffer;
  buffer.bytes.fill(0);
  // Until the platform answers, a record is due and nothing of it is consumed: a critical
  // error that abandons the read leaves the Channel to read the same record again.
  buffer.validCount = kFullRecord;
  buffer.remainingCount = 0;
  const platform::RecordRead result =
      disk_.readRecord(channel.file, channel.nextRecord, buffer.bytes);
  ++channel.nextRecord;
  if (result == platform::RecordRead::Whole || result == platform::RecordRead::Partial) {
    buffer.remainingCount = kFullRecord;
  } else {
    endData(buffer);
  }
}

std::optional<std::uint8_t> Devices::readByteFromRecords(Channel& channel) {
  requireAvailable(channel.device);
  // This program reads no keyboard Channel byte by byte: its one reader of lines works on
  // disk files only.
  if (channel.device != DeviceId::DiskFile) raiseError(device_error::kIllegalFunctionCall);
  RecordBuffer& buffer = channel.buffer;
  if (buffer.remainingCount == 0) {
    if (buffer.validCount == 0) return std::nullopt;
    readRecord(channel);
    if (buffer.validCount == 0) return std::nullopt;
  }
  const std::uint8_t byte = nextByteOf(buffer);
  --buffer.remainingCount;
  if (byte == kEndOfFileByte) {
    // The end byte ends the data for good: nothing after it is ever delivered.
    endData(buffer);
    return std::nullopt;
  }
  return byte;
}

void Devices::unreadByte(Channel& channel) {
  requireAvailable(channel.device);
  if (channel.device != DeviceId::DiskFile) raiseError(device_error::kIllegalFunctionCall);
  if (channel.buffer.remainingCount < kFullRecord) ++channel.buffer.remainingCount;
}

std::int16_t Devices::isEndOfFile(ChannelNumber number) {
  Channel& channel = requireChannel(number);
  requireAvailable(channel.device);
  if (channel.device != DeviceId::DiskFile) raiseError(device_error::kIllegalFunctionCall);
  RecordBuffer& buffer = channel.buffer;
  for (;;) {
    if (buffer.validCount == 0) return -1;
    if (buffer.remainingCount == 0) {
      readRecord(channel);
      continue;
    }
    return nextByteOf(buffer) == kEndOfFileByte ? -1 : 0;
  }
}

}  // namespace tarvelin

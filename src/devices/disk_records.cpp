#include "devices/channels.h"
#include "runtime/error_codes.h"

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

void Devices::requireDiskFile(const Channel& channel) const {
  // A disk file is always available, so only a device Channel has anything to check.
  if (channel.device == DeviceId::DiskFile) return;
  requireAvailable(channel.device);
  // This program reads no keyboard Channel byte by byte: its one reader of lines works on
  // disk files only.
  raiseError(error::kIllegalFunctionCall);
}

void Devices::readRecord(Channel& channel) {
  requireDiskFile(channel);
  RecordBuffer& buffer = channel.buffer;
  // Until the platform answers, a record is due and nothing of it is consumed: a critical
  // error that abandons the read leaves the Channel to read the same record again.
  buffer.validCount = kFullRecord;
  buffer.remainingCount = 0;
  // The platform fills the whole buffer, the zero bytes after the end of a partial last
  // record included, so nothing of the record before can show through.
  const platform::RecordRead result =
      disk_.readRecord(channel.file, channel.nextRecord, buffer.bytes);
  ++channel.nextRecord;
  if (result == platform::RecordRead::Whole || result == platform::RecordRead::Partial) {
    for (std::size_t i = 0; i < kRecordSize; ++i) {
      buffer.controls[i] = platform::control::isControl(buffer.bytes[i]) ? 1 : 0;
    }
    buffer.remainingCount = kFullRecord;
  } else {
    endData(buffer);
  }
}

bool Devices::refillRecordBuffer(Channel& channel) {
  requireDiskFile(channel);
  RecordBuffer& buffer = channel.buffer;
  if (buffer.remainingCount != 0) return true;
  if (buffer.validCount == 0) return false;
  readRecord(channel);
  return buffer.validCount != 0;
}

std::optional<std::uint8_t> Devices::readByteFromRecords(Channel& channel) {
  if (!refillRecordBuffer(channel)) return std::nullopt;
  RecordBuffer& buffer = channel.buffer;
  const std::uint8_t byte = nextByteOf(buffer);
  --buffer.remainingCount;
  if (byte == platform::control::kEndOfFile) {
    // The end byte ends the data for good: nothing after it is ever delivered.
    endData(buffer);
    return std::nullopt;
  }
  return byte;
}

void Devices::unreadByte(Channel& channel) {
  requireDiskFile(channel);
  if (channel.buffer.remainingCount < kFullRecord) ++channel.buffer.remainingCount;
}

std::int16_t Devices::isEndOfFile(ChannelNumber number) {
  Channel& channel = requireChannel(number);
  requireDiskFile(channel);
  RecordBuffer& buffer = channel.buffer;
  for (;;) {
    if (buffer.validCount == 0) return -1;
    if (buffer.remainingCount == 0) {
      readRecord(channel);
      continue;
    }
    return nextByteOf(buffer) == platform::control::kEndOfFile ? -1 : 0;
  }
}

}  // namespace tarvelin

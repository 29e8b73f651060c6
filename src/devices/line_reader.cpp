#include "devices/line_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "devices/device_errors.h"
#include "devices/record_scan.h"

namespace tarvelin {

namespace {
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;

// The bytes that do more than join the line: CR, LF, the zero byte, and the end byte that
// ends the data.
constexpr std::array<bool, 256> kHasOwnRule = [] {
  std::array<bool, 256> table{};
  table[kCarriageReturn] = true;
  table[kLineFeed] = true;
  table[0x00] = true;
  table[kEndOfFileByte] = true;
  return table;
}();

// How many bytes of the record buffer from index `from` on, up to index `limit`, have no
// rule of their own, given the index of the first control byte at or after `from`. All the
// bytes with a rule are control bytes, so the runs between control bytes are passed over
// whole.
std::size_t ordinaryRun(const Devices& devices, const Channel& channel, std::size_t from,
                        std::size_t control, std::size_t limit) {
  const RecordBytes record = devices.recordBytes(channel);
  for (std::size_t at = control;; at = nextControlByte(devices.recordControls(channel), at + 1)) {
    if (at >= limit) return limit - from;
    if (kHasOwnRule[record[at]]) return at - from;
  }
}
}  // namespace

LineReader::LineReader(Devices& devices, Printing& printing, TextStorage& storage)
    : devices_(devices), printing_(printing), storage_(storage) {}

void LineReader::selectInputChannel(ChannelNumber number) {
  Channel* channel = devices_.findChannel(number);
  if (channel == nullptr) raiseError(device_error::kBadFileNumber);
  printing_.selectInput(*channel);
  selectedNumber_ = number;
}

TextValue LineReader::readLine() {
  Channel* selected = printing_.inputSelection();
  // Every read of the program follows its own selection; a read without one is a fault of
  // the caller, not a run-time error.
  if (selected == nullptr) throw std::logic_error("line read without an input selection");
  if (devices_.findChannel(selectedNumber_) != selected) {
    raiseError(device_error::kBadFileNumber);
  }
  Channel& channel = *selected;

  // Most lines lie whole in the record buffer, bytes of 20h and above up to a CR LF, so the
  // first control byte is the CR: such a line is taken with its CR LF, and its bytes (still
  // in the buffer) are the text. The bytes are consumed before the text is made, as the byte
  // rules consume them, so a text that cannot be made leaves the Channel where those rules
  // leave it. A record is shorter than the longest line, so no line can stop at its 255th
  // byte here.
  static_assert(kRecordSize < kMaxTextLength);
  const Bytes buffered = devices_.bufferedBytes(channel);
  const std::size_t from = kRecordSize - buffered.size();
  const std::size_t control = nextControlByte(devices_.recordControls(channel), from);
  const std::size_t length = control - from;
  if (endsLineAt(buffered, length)) {
    devices_.consumeBytes(channel, length + 2);
    return storage_.make(buffered.first(length));
  }

  // The rest of the record is all bytes of 20h and above: the line goes on in the next.
  if (control == kRecordSize && !buffered.empty()) return joinAcrossRecords(channel, from);
  LineBytes line;
  return assembleLine(channel, line, 0);
}

TextValue LineReader::joinAcrossRecords(Channel& channel, std::size_t from) {
  // Each record is copied whole, to where its part of the line belongs: a copy of a fixed
  // size costs less than one of only the part, and the bytes around the line are never
  // looked at. The two parts are shorter than a line may be.
  static_assert(2 * kRecordSize - 2 < kMaxTextLength);
  std::array<std::uint8_t, 2 * kRecordSize> joined;
  const RecordBytes record = devices_.recordBytes(channel);
  std::memcpy(joined.data(), record.data(), kRecordSize);
  const std::size_t head = kRecordSize - from;
  devices_.consumeBytes(channel, head);
  // The used-up buffer is refilled as a byte read would refill it.
  if (!devices_.refillRecordBuffer(channel)) {
    return storage_.make(Bytes(joined).subspan(from, head));
  }
  std::memcpy(joined.data() + kRecordSize, record.data(), kRecordSize);
  const Bytes next = devices_.bufferedBytes(channel);
  const std::size_t rest = nextControlByte(devices_.recordControls(channel), 0);
  // The refilled buffer holds the whole new record, which the copy takes from its start.
  if (next.size() == kRecordSize && endsLineAt(next, rest)) {
    devices_.consumeBytes(channel, rest + 2);
    return storage_.make(Bytes(joined).subspan(from, head + rest));
  }
  LineBytes line;
  std::memcpy(line.data(), joined.data() + from, head);
  return assembleLine(channel, line, head);
}

bool LineReader::endsLineAt(Bytes buffered, std::size_t at) {
  return at + 1 < buffered.size() && buffered[at] == kCarriageReturn &&
         buffered[at + 1] == kLineFeed;
}

TextValue LineReader::assembleLine(Channel& channel, LineBytes& line, std::size_t length) {
  // Whether a byte of the data has been taken: a line read that finds the data already
  // ended is an error, an empty line is not.
  bool taken = length != 0;
  // Set while the bytes stored last were LFs: a CR right after them is an ordinary byte.
  bool afterLineFeed = false;
  for (;;) {
    // The ordinary bytes that lead the record buffer are stored as they are.
    Bytes buffered = devices_.bufferedBytes(channel);
    const std::size_t from = kRecordSize - buffered.size();
    const std::size_t run = ordinaryRun(devices_, channel, from,
                                        nextControlByte(devices_.recordControls(channel), from),
                                        std::min(kRecordSize, from + line.size() - length));
    if (run != 0) {
      std::memcpy(line.data() + length, buffered.data(), run);
      devices_.consumeBytes(channel, run);
      length += run;
      taken = true;
      afterLineFeed = false;
      // The rest of a long line stays unread and begins the next line.
      if (length == line.size()) break;
      buffered = buffered.subspan(run);
    }
    // A CR and the LF after it, both still in the buffer, do at once what the two byte
    // reads of the rules below would do.
    if (!afterLineFeed && endsLineAt(buffered, 0)) {
      devices_.consumeBytes(channel, 2);
      break;
    }
    if (buffered.empty()) {
      // The line goes on in the next record, which is scanned like the first.
      if (!devices_.refillRecordBuffer(channel)) {
        if (!taken) raiseError(device_error::kInputPastEnd);
        break;
      }
      continue;
    }
    // A byte with a rule of its own, taken by the byte rules.
    const std::optional<std::uint8_t> next = devices_.readByte(channel);
    if (!next) {
      if (!taken) raiseError(device_error::kInputPastEnd);
      break;
    }
    taken = true;
    const std::uint8_t byte = *next;
    if (byte == kCarriageReturn && !afterLineFeed) {
      const std::optional<std::uint8_t> following = devices_.readByte(channel);
      if (following && *following != kLineFeed) devices_.unreadByte(channel);
      break;
    }
    afterLineFeed = byte == kLineFeed;
    if (byte != 0) {
      line[length++] = byte;
      if (length == line.size()) break;
    }
  }
  return storage_.make(Bytes(line.data(), length));
}

}  // namespace tarvelin

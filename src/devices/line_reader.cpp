#include "devices/line_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "platform/control_codes.h"
#include "runtime/error_codes.h"

namespace tarvelin {

namespace {

namespace control = platform::control;

// The bytes that do more than join the line: CR, LF, the zero byte, and the end byte that
// ends the data.
constexpr bool hasOwnRule(std::uint8_t byte) {
  return byte == control::kCarriageReturn || byte == control::kLineFeed || byte == control::kNull ||
         byte == control::kEndOfFile;
}

// The place of the first control code in `bytes`, found in their marks, or their size when
// there is none.
std::size_t firstMarked(Bytes controls) {
  const void* const mark = std::memchr(controls.data(), 1, controls.size());
  return mark == nullptr
             ? controls.size()
             : static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - controls.data());
}

// How many bytes lead `bytes` before the first with a rule of its own. Only a control code
// can have one, so the search steps from one control code to the next through their marks.
std::size_t ordinaryRun(Bytes bytes, Bytes controls) {
  std::size_t at = firstMarked(controls);
  while (at < bytes.size() && !hasOwnRule(bytes[at])) {
    ++at;
    at += firstMarked(controls.subspan(at));
  }
  return at;
}

// Whether the line that leads `bytes` is bytes of 20h and above up to a CR LF, both of them
// in `bytes`, when `firstControl` is the place of their first control code.
bool isPlainLine(Bytes bytes, std::size_t firstControl) {
  return firstControl + 1 < bytes.size() && bytes[firstControl] == control::kCarriageReturn &&
         bytes[firstControl + 1] == control::kLineFeed;
}

}  // namespace

LineReader::LineReader(Devices& devices, Printing& printing, TextStorage& storage)
    : devices_(devices), printing_(printing), storage_(storage) {}

void LineReader::selectInputChannel(ChannelNumber number) {
  Channel* channel = devices_.findChannel(number);
  if (channel == nullptr) raiseError(error::kBadFileNumber);
  printing_.selectInput(*channel);
  selectedNumber_ = number;
}

TextValue LineReader::readLine() {
  const InputSource* selected = printing_.inputSelection();
  // Every read of the program follows its own selection; a read without one is a fault of
  // the caller, not a run-time error.
  if (selected == nullptr) throw std::logic_error("line read without an input selection");
  Channel* const found = devices_.findChannel(selectedNumber_);
  if (found == nullptr || found != selected) raiseError(error::kBadFileNumber);
  Channel& channel = *found;

  // Most lines lie whole in the record buffer, bytes of 20h and above up to a CR LF, so the
  // first control byte is the CR: such a line is taken with its CR LF, and its bytes (still
  // in the buffer) are the text. The bytes are consumed before the text is made, as the byte
  // rules consume them, so a text that cannot be made leaves the Channel where those rules
  // leave it. A record is shorter than the longest line, so no line can stop at its 255th
  // byte here.
  static_assert(kRecordSize < kMaxTextLength);
  const Bytes buffered = devices_.bufferedBytes(channel);
  const std::size_t firstControl = firstMarked(devices_.bufferedControls(channel));
  if (isPlainLine(buffered, firstControl)) {
    devices_.consumeBytes(channel, firstControl + 2);
    return storage_.make(buffered.first(firstControl));
  }

  // The rest of the record is all bytes of 20h and above: the line goes on in the next.
  if (!buffered.empty() && firstControl == buffered.size()) {
    return joinAcrossRecords(channel, kRecordSize - buffered.size());
  }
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
  // The refilled buffer holds the whole new record, which the copy takes from its start.
  if (next.size() == kRecordSize) {
    const std::size_t rest = firstMarked(devices_.bufferedControls(channel));
    if (isPlainLine(next, rest)) {
      devices_.consumeBytes(channel, rest + 2);
      return storage_.make(Bytes(joined).subspan(from, head + rest));
    }
  }
  LineBytes line;
  std::memcpy(line.data(), joined.data() + from, head);
  return assembleLine(channel, line, head);
}

bool LineReader::endsLineAt(Bytes buffered, std::size_t at) {
  return at + 1 < buffered.size() && buffered[at] == control::kCarriageReturn &&
         buffered[at + 1] == control::kLineFeed;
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
    const Bytes room = buffered.first(std::min(buffered.size(), line.size() - length));
    const std::size_t run =
        ordinaryRun(room, devices_.bufferedControls(channel).first(room.size()));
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
        if (!taken) raiseError(error::kInputPastEnd);
        break;
      }
      continue;
    }
    // A byte with a rule of its own, taken by the byte rules.
    const std::optional<std::uint8_t> next = devices_.readByte(channel);
    if (!next) {
      if (!taken) raiseError(error::kInputPastEnd);
      break;
    }
    taken = true;
    const std::uint8_t byte = *next;
    if (byte == control::kCarriageReturn && !afterLineFeed) {
      const std::optional<std::uint8_t> following = devices_.readByte(channel);
      if (following && *following != control::kLineFeed) devices_.unreadByte(channel);
      break;
    }
    afterLineFeed = byte == control::kLineFeed;
    if (byte != 0) {
      line[length++] = byte;
      if (length == line.size()) break;
    }
  }
  return storage_.make(Bytes(line.data(), length));
}

}  // namespace tarvelin

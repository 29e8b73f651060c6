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

// The bytes that do more than join the line, all of them control codes: CR, LF, the zero
// byte, and the end byte that ends the data. Other control codes, such as a tab or a form
// feed, join the line like any byte.
constexpr bool hasOwnRule(std::uint8_t byte) {
  return control::isControl(byte) &&
         (byte == control::kCarriageReturn || byte == control::kLineFeed ||
          byte == control::kNull || byte == control::kEndOfFile);
}

// How many bytes lead `bytes` before the first with a rule of its own.
std::size_t ordinaryRun(Bytes bytes) {
  return static_cast<std::size_t>(std::find_if(bytes.begin(), bytes.end(), hasOwnRule) -
                                  bytes.begin());
}

}  // namespace

LineReader::LineReader(ChannelReader& channels, Printing& printing, TextStorage& storage)
    : channels_(channels), printing_(printing), storage_(storage) {}

void LineReader::selectInputChannel(ChannelNumber number) {
  Channel* channel = channels_.findChannel(number);
  if (channel == nullptr) raiseError(error::kBadFileNumber);
  printing_.selectInput(*channel);
  selectedNumber_ = number;
}

TextValue LineReader::readLine() {
  const InputSource* selected = printing_.inputSelection();
  // Every read of the program follows its own selection; a read without one is a fault of
  // the caller, not a run-time error.
  if (selected == nullptr) throw std::logic_error("line read without an input selection");
  Channel* const found = channels_.findChannel(selectedNumber_);
  if (found == nullptr || found != selected) raiseError(error::kBadFileNumber);
  Channel& channel = *found;

  // The line is gathered here and made a text only once its bytes are consumed, so a text
  // that cannot be made leaves the Channel at the next line.
  std::array<std::uint8_t, kMaxTextLength> line;
  std::size_t length = 0;
  // Whether a byte of the data has been taken: a line read that finds the data already
  // ended is an error, an empty line is not.
  bool taken = false;
  // Set while the bytes stored last were LFs: a CR right after them is an ordinary byte.
  bool afterLineFeed = false;
  while (length < line.size()) {
    // Bytes without a rule of their own join the line as they stand in the record buffer.
    // The rest of a long line stays unread and begins the next line.
    const Bytes pending = channels_.pendingBytes(channel);
    const Bytes room = pending.first(std::min(pending.size(), line.size() - length));
    const std::size_t run = ordinaryRun(room);
    if (run != 0) {
      std::memcpy(line.data() + length, room.data(), run);
      channels_.consumeBytes(channel, run);
      length += run;
      taken = true;
      afterLineFeed = false;
      // The buffer is used up and is refilled, or the line is full.
      if (run == room.size()) continue;
    }

    // A byte with a rule of its own, or the end of the data.
    const std::optional<std::uint8_t> next = channels_.readByte(channel);
    if (!next) {
      if (!taken) raiseError(error::kInputPastEnd);
      break;
    }
    taken = true;
    const std::uint8_t byte = *next;
    if (byte == control::kCarriageReturn && !afterLineFeed) {
      const std::optional<std::uint8_t> following = channels_.readByte(channel);
      if (following && *following != control::kLineFeed) channels_.unreadByte(channel);
      break;
    }
    afterLineFeed = byte == control::kLineFeed;
    if (byte != control::kNull) line[length++] = byte;
  }
  return storage_.make(Bytes(line.data(), length));
}

}  // namespace tarvelin

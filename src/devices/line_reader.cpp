#include "devices/line_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/control_codes.h"
#include "runtime/error_codes.h"

namespace tarvelin {

namespace {

namespace control = platform::control;

// The bytes that do more than join the line, as a C string: CR, LF and the end byte that
// ends the data, and the zero byte, which ends the string. Other control codes, such as a tab
// or a form feed, join the line like any byte.
constexpr char kOwnRuleBytes[] = {static_cast<char>(control::kCarriageReturn),
                                  static_cast<char>(control::kLineFeed),
                                  static_cast<char>(control::kEndOfFile), '\0'};

// How many bytes lead `pending` before the first with a rule of its own, at most `limit`.
// The zero byte that follows the pending bytes of a record buffer has a rule of its own, so
// the search ends there at the latest.
std::size_t ordinaryRun(Bytes pending, std::size_t limit) {
  return std::min(std::strcspn(reinterpret_cast<const char*>(pending.data()), kOwnRuleBytes),
                  limit);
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
  channels_.requireDiskFile(channel);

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
    const std::size_t run = ordinaryRun(pending, line.size() - length);
    std::copy_n(pending.data(), run, line.data() + length);
    length += run;
    if (run == pending.size() || length == line.size()) {
      // Nothing pending once the buffer is refilled: the data has ended.
      if (pending.empty()) {
        if (!taken) raiseError(error::kInputPastEnd);
        break;
      }
      channels_.consumeBytes(channel, run);
      taken = true;
      afterLineFeed = false;
      continue;
    }

    // A byte with a rule of its own, after the run.
    const std::uint8_t byte = pending[run];
    if (byte == control::kEndOfFile) {
      channels_.consumeBytes(channel, run);
      // Read, the end byte ends the data for good.
      channels_.readByte(channel);
      if (!taken && run == 0) raiseError(error::kInputPastEnd);
      break;
    }
    channels_.consumeBytes(channel, run + 1);
    if (byte == control::kCarriageReturn && (run != 0 || !afterLineFeed)) {
      // An LF right after the CR goes with it; any other byte begins the next line, and an
      // end byte there ends the data at the next read. The byte after the CR is at hand, but
      // for a CR that ended the record: that one is followed by the next record, read for it.
      Bytes following = pending.subspan(run + 1);
      if (following.empty()) following = channels_.pendingBytes(channel);
      if (!following.empty() && following.front() == control::kLineFeed) {
        channels_.consumeBytes(channel, 1);
      }
      break;
    }
    taken = true;
    afterLineFeed = byte == control::kLineFeed;
    if (byte != control::kNull) line[length++] = byte;
  }
  return storage_.make(Bytes(line.data(), length));
}

}  // namespace tarvelin

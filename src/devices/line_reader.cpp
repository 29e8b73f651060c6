#include "devices/line_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "devices/device_errors.h"
#include "runtime/byte_scan.h"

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

// How many bytes from the start of `bytes` have no rule of their own. All those that do lie
// below 20h, so the runs of bytes above it are passed over whole.
std::size_t ordinaryRun(Bytes bytes) {
  std::size_t run = 0;
  for (;;) {
    run += leadingPrintable(bytes.subspan(run));
    if (run == bytes.size() || kHasOwnRule[bytes[run]]) return run;
    ++run;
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

std::optional<Bytes> LineReader::takeBufferedLine(Channel& channel, std::size_t& ordinary) {
  const Bytes buffered = devices_.bufferedBytes(channel);
  const std::size_t run = ordinaryRun(buffered.first(std::min(buffered.size(), kMaxTextLength)));
  ordinary = run;
  if (run == kMaxTextLength || run + 1 >= buffered.size() || buffered[run] != kCarriageReturn ||
      buffered[run + 1] != kLineFeed) {
    return std::nullopt;
  }
  devices_.consumeBytes(channel, run + 2);
  return buffered.first(run);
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

  std::size_t ordinary = 0;
  if (std::optional<Bytes> whole = takeBufferedLine(channel, ordinary)) {
    return storage_.make(*whole);
  }

  // The ordinary bytes the buffer begins with are stored as the byte rules would store
  // them, one by one; the rules take over at the first byte after them.
  std::array<std::uint8_t, kMaxTextLength> line;
  if (ordinary != 0) {
    std::memcpy(line.data(), devices_.bufferedBytes(channel).data(), ordinary);
    devices_.consumeBytes(channel, ordinary);
  }
  std::size_t length = ordinary;

  std::optional<std::uint8_t> next = devices_.readByte(channel);
  if (!next && length == 0) raiseError(device_error::kInputPastEnd);

  // Set while the bytes stored last were LFs: a CR right after them is an ordinary byte.
  bool afterLineFeed = false;
  while (next) {
    const std::uint8_t byte = *next;
    if (byte == kCarriageReturn && !afterLineFeed) {
      const std::optional<std::uint8_t> following = devices_.readByte(channel);
      if (following && *following != kLineFeed) devices_.unreadByte(channel);
      break;
    }
    afterLineFeed = byte == kLineFeed;
    if (byte != 0) {
      line[length++] = byte;
      // The rest of a long line stays unread and begins the next line.
      if (length == line.size()) break;
    }
    // The bytes that follow up to the next one with a rule of its own are stored as they
    // are, so they are taken from the record buffer as one run.
    const Bytes buffered = devices_.bufferedBytes(channel);
    const std::size_t room = std::min(buffered.size(), line.size() - length);
    const std::size_t run = ordinaryRun(buffered.first(room));
    if (run != 0) {
      std::memcpy(line.data() + length, buffered.data(), run);
      devices_.consumeBytes(channel, run);
      length += run;
      afterLineFeed = false;
      if (length == line.size()) break;
    }
    next = devices_.readByte(channel);
  }
  return storage_.make(Bytes(line.data(), length));
}

}  // namespace tarvelin

#include "devices/line_reader.h"

#include <array>
#include <stdexcept>

#include "devices/device_errors.h"

namespace tarvelin {

namespace {
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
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

  std::optional<std::uint8_t> next = devices_.readByte(channel);
  if (!next) raiseError(device_error::kInputPastEnd);

  std::array<std::uint8_t, kMaxTextLength> line;
  std::size_t length = 0;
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
    next = devices_.readByte(channel);
  }
  return storage_.make(Bytes(line.data(), length));
}

}  // namespace tarvelin

#pragma once

// Turns the byte stream of a disk channel into lines: CR ends a line (an LF after it goes
// with it), LF does not, zero bytes vanish, and a line stops at 255 bytes.

#include <optional>

#include "console/printing.h"
#include "devices/channels.h"
#include "runtime/text_storage.h"

namespace tarvelin {

class LineReader {
 public:
  LineReader(Devices& devices, Printing& printing, TextStorage& storage);

  // Raises 52 when no channel has the number.
  void selectInputChannel(ChannelNumber number);
  // Raises 62 "Input past end" when the data has already ended.
  TextValue readLine();

 private:
  // Most lines lie whole in the record buffer, ordinary bytes up to a CR LF: such a line is
  // consumed with its CR LF, and its bytes (still in the buffer) are returned. The bytes are
  // consumed before the text is made, as the byte rules consume them, so a text that cannot
  // be made leaves the Channel where those rules leave it. Any other line: nullopt, nothing
  // consumed, and `ordinary` is how many bytes at the start of the buffer are stored as they
  // are, which the byte rules need not look at again.
  std::optional<Bytes> takeBufferedLine(Channel& channel, std::size_t& ordinary);

  Devices& devices_;
  Printing& printing_;
  TextStorage& storage_;
  // The number the selection was made with: a Channel closed since is no longer found under
  // it, so a read never reaches a Channel that is gone.
  ChannelNumber selectedNumber_ = 0;
};

}  // namespace tarvelin

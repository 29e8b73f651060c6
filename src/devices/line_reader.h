#pragma once

// Turns the byte stream of a disk channel into lines: CR ends a line (an LF after it goes
// with it), LF does not, zero bytes vanish, and a line stops at 255 bytes.

#include "devices/channel_reader.h"
#include "runtime/print_target.h"
#include "runtime/text_storage.h"

namespace tarvelin {

class LineReader {
 public:
  LineReader(ChannelReader& channels, Printing& printing, TextStorage& storage);

  // Raises 52 when no channel has the number.
  void selectInputChannel(ChannelNumber number);
  // Raises 62 "Input past end" when the data has already ended.
  TextValue readLine();

 private:
  ChannelReader& channels_;
  Printing& printing_;
  TextStorage& storage_;
  // The number the selection was made with: a Channel closed since is no longer found under
  // it, so a read never reaches a Channel that is gone.
  ChannelNumber selectedNumber_ = 0;
};

}  // namespace tarvelin

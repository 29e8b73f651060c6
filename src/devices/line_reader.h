#pragma once

// Turns the byte stream of a disk channel into lines: CR ends a line (an LF after it goes
// with it), LF does not, zero bytes vanish, and a line stops at 255 bytes.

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
  // Whether a CR and an LF, both in `buffered`, begin at index `at`.
  static bool endsLineAt(Bytes buffered, std::size_t at);
  // Any line but one that lies whole in the record buffer before a CR LF: the byte rules,
  // with the runs of ordinary bytes taken whole from the buffer. `run` ordinary bytes lead
  // the buffer.
  TextValue assembleLine(Channel& channel, std::size_t run);

  Devices& devices_;
  Printing& printing_;
  TextStorage& storage_;
  // The number the selection was made with: a Channel closed since is no longer found under
  // it, so a read never reaches a Channel that is gone.
  ChannelNumber selectedNumber_ = 0;
};

}  // namespace tarvelin

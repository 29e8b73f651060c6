#pragma once

// Turns the byte stream of a disk channel into lines: CR ends a line (an LF after it goes
// with it), LF does not, zero bytes vanish, and a line stops at 255 bytes.

#include <array>
#include <cstdint>

#include "devices/channels.h"
#include "runtime/print_target.h"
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
  using LineBytes = std::array<std::uint8_t, kMaxTextLength>;

  // Whether a CR and an LF, both in `buffered`, begin at index `at`.
  static bool endsLineAt(Bytes buffered, std::size_t at);
  // A line whose first part is the rest of the record buffer from index `from`, all of it
  // bytes of 20h and above: most such lines end in the next record before a CR LF, with no
  // byte of a rule of its own in between, and their two parts are joined at once.
  TextValue joinAcrossRecords(Channel& channel, std::size_t from);
  // The lines that no fast path takes: the byte rules, with the runs of ordinary bytes
  // taken whole from the buffer. The first `length` bytes of `line` are ordinary bytes
  // already taken for it.
  TextValue assembleLine(Channel& channel, LineBytes& line, std::size_t length);

  Devices& devices_;
  Printing& printing_;
  TextStorage& storage_;
  // The number the selection was made with: a Channel closed since is no longer found under
  // it, so a read never reaches a Channel that is gone.
  ChannelNumber selectedNumber_ = 0;
};

}  // namespace tarvelin

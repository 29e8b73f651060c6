#pragma once

// The encoding of host text files. The printer and the screen show the PC code page, one byte
// a character; a file written on the host today is UTF-8, so the disk gives each of its
// characters as the code-page byte that shows it, and the lines are as long as they print.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "platform/utf8.h"

namespace tarvelin::host {

enum class Encoding : std::uint8_t {
  Auto,   // UTF-8 when the file's first bytes say so (isUtf8Text), else byte for byte
  Utf8,   // every file as UTF-8
  Cp437,  // every file byte for byte, as the code page's own
};

// Whether a file that begins with `head` is UTF-8 text: it begins with a byte-order mark, or
// `head` is valid UTF-8 with at least one character of more than one byte. `wholeFile` says
// that `head` is all of the file, so that a character cut short at its end is the file's fault
// rather than the sample's.
bool isUtf8Text(Bytes head, bool wholeFile);

// UTF-8 read a piece at a time as code-page bytes. Bytes below 80h are characters of their
// own and pass as they are. A character of more than one byte becomes the byte 80h..FFh that
// shows it; one the code page lacks, or has only among the control codes, becomes '?', and so
// does each invalid sequence. The byte-order mark at the start is dropped.
class CodePageDecoder {
 public:
  // Appends the code-page bytes of `piece`, the bytes that follow the last piece, to `out`. A
  // character cut at the end of the piece is kept for the next, unless `last` says that
  // nothing follows.
  void decode(Bytes piece, bool last, std::vector<std::uint8_t>& out);

 private:
  // A piece's first byte is the start of the file.
  bool atStart_ = true;
  // The start of a character cut at the end of the last piece.
  std::array<std::uint8_t, platform::kLongestUtf8> cut_{};
  std::size_t cutBytes_ = 0;
};

}  // namespace tarvelin::host

#pragma once

// The line ends of host text files. The program reads lines by the PC's rules, where CR ends
// a line and LF alone does not; a Unix text file ends its lines with LF alone, so the disk
// gives each of its LFs as CR LF and the file lists as its CR LF twin would.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"

namespace tarvelin::host {

enum class LineEnds : std::uint8_t {
  Auto,  // Unix text when the file's first kLineEndsSample bytes hold an LF and no CR
  Dos,   // every file byte for byte
  Unix,  // every LF given as CR LF
};

inline constexpr std::size_t kLineEndsSample = 64 * 1024;

// Whether a file that begins with `head` (up to kLineEndsSample bytes) is Unix text.
bool isUnixText(Bytes head);

// Appends `bytes` to `out` with a CR before each LF.
void appendWithCrBeforeLf(Bytes bytes, std::vector<std::uint8_t>& out);

}  // namespace tarvelin::host

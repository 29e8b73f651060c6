#pragma once

// Listing files for the reliability tests, and where in the program's byte stream a fault
// falls in the middle of a printed line.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tarvelin::reliability {

// Numbered lines of many lengths (some past the split at 132), with control bytes and bytes
// of the upper half, CR LF line ends and the end byte.
inline std::string listingFile(int lines, char letter = 'A') {
  std::string bytes;
  for (int i = 1; i <= lines; ++i) {
    bytes += std::to_string(i * 10) + " PRINT ";
    bytes += std::string(static_cast<std::size_t>(i * 37 % 170), static_cast<char>(letter + i % 7));
    if (i % 9 == 0) bytes += "\x09\x0E\xB3";
    bytes += "\r\n";
  }
  return bytes + "\x1A";
}

// The index, counted from 1 and not below `from`, of a byte of `stream` that is sent in the
// middle of a printed line: it and the byte before it are printable.
inline std::size_t midLine(const std::string& stream, std::size_t from) {
  const auto printable = [](char c) { return static_cast<unsigned char>(c) >= 0x20; };
  for (std::size_t index = std::max<std::size_t>(from, 2); index <= stream.size(); ++index) {
    if (printable(stream[index - 2]) && printable(stream[index - 1])) return index;
  }
  throw std::logic_error("the stream has no printed line after the given byte");
}

}  // namespace tarvelin::reliability

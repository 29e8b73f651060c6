/*
 * Turns LF line ends into CR LF: one function tests a sample for an LF with no CR, the other
 * appends the converted bytes to the caller's vector and keeps nothing between calls, so a file
 * can be converted in pieces.
 */
#include "host/disk/line_ends.h"

#include <cstring>

#include "platform/control_codes.h"

namespace tarvelin::host {

bool isUnixText(Bytes head) {
  return std::memchr(head.data(), platform::control::kLineFeed, head.size()) != nullptr &&
         std::memchr(head.data(), platform::control::kCarriageReturn, head.size()) == nullptr;
}

void appendWithCrBeforeLf(Bytes bytes, std::vector<std::uint8_t>& out) {
  // Copied a line at a time, so a file of long lines costs a few large copies.
  const std::uint8_t* from = bytes.data();
  const std::uint8_t* const end = from + bytes.size();
  while (from != end) {
    const auto* lineFeed = static_cast<const std::uint8_t*>(
        std::memchr(from, platform::control::kLineFeed, static_cast<std::size_t>(end - from)));
    const std::uint8_t* const stop = lineFeed == nullptr ? end : lineFeed;
    out.insert(out.end(), from, stop);
    // The tail after the last LF gets no line end of its own: "a\nb" comes out as "a\r\nb".
    if (lineFeed == nullptr) break;
    out.push_back(platform::control::kCarriageReturn);
    out.push_back(platform::control::kLineFeed);
    from = lineFeed + 1;
  }
}

}  // namespace tarvelin::host

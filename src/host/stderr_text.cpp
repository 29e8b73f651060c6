#include "host/stderr_text.h"

#include "platform/utf8.h"

namespace tarvelin::host {

namespace {

constexpr std::string_view kEllipsis = "...";

void appendEscaped(std::string& out, std::string_view bytes) {
  constexpr std::string_view kHex = "0123456789abcdef";
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    out += "\\x";
    out += kHex[value >> 4];
    out += kHex[value & 0x0F];
  }
}

bool isControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

std::string escapedForTerminal(std::string_view text, std::size_t limit) {
  std::string shown;
  std::size_t characters = 0;
  while (!text.empty()) {
    if (characters == limit) {
      shown += kEllipsis;
      break;
    }
    const platform::Utf8Char next = platform::decodeUtf8(text);
    const bool valid = next.status == platform::Utf8Status::Complete;
    // A byte that starts no character is shown alone, and the next byte is looked at anew.
    const std::size_t length = valid ? next.length : 1;
    if (valid && !isControl(next.codePoint)) {
      shown.append(text.substr(0, length));
    } else {
      appendEscaped(shown, text.substr(0, length));
    }
    text.remove_prefix(length);
    ++characters;
  }
  return shown;
}

}  // namespace tarvelin::host

#include "host/stderr_text.h"

#include "platform/utf8.h"

namespace tarvelin::host {

namespace {

constexpr std::string_view kEllipsis = "…";

// Characters that a terminal or a text renderer takes as commands or that change the way the
// text around them reads: the C1 controls, the line and paragraph separators, the marks and
// overrides of writing direction, the invisible operators and the byte order mark.
bool printableCharacter(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)) return false;
  if (c >= 0x2060 && c <= 0x206F) return false;
  if (c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)) return false;
  return true;
}

void appendEscaped(std::string& out, unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace

std::string escapedForTerminal(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const platform::Utf8Char decoded = platform::decodeUtf8(text.substr(at));
    const bool passes =
        decoded.status == platform::Utf8Status::Complete && printableCharacter(decoded.codePoint);
    const std::size_t length = passes ? decoded.length : 1;
    if (at + length > limit) {
      out += kEllipsis;
      break;
    }
    if (passes) {
      out.append(text.substr(at, length));
    } else {
      appendEscaped(out, static_cast<unsigned char>(text[at]));
    }
    at += length;
  }
  return out;
}

}  // namespace tarvelin::host

#pragma once

// UTF-8, the host's encoding: glyphs go to the terminal and into a PDF's text as UTF-8, and
// typed characters come in as UTF-8. Nothing here allocates, so the emergency path of a
// crash can use it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvelin::platform {

enum class Utf8Status : std::uint8_t {
  Complete,    // `codePoint` holds the character, `length` its bytes
  Incomplete,  // a valid start whose remaining bytes have not arrived yet
  Invalid,     // the first byte starts no character that UTF-8 allows
};

struct Utf8Char {
  Utf8Status status = Utf8Status::Invalid;
  char32_t codePoint = 0;
  std::size_t length = 0;
};

// The character at the start of `bytes`, which must not be empty. Overlong forms, surrogates
// and code points above 10FFFFh are invalid, so each character has exactly one spelling.
constexpr Utf8Char decodeUtf8(std::string_view bytes) {
  const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byteAt(0);
  if (lead < 0x80) return {Utf8Status::Complete, lead, 1};

  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    smallest = 0x10000;
  } else {
    return {};
  }

  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) {
      // Whether the bytes so far could still be the start of an allowed character.
      return {Utf8Status::Incomplete, 0, 0};
    }
    const std::uint8_t next = byteAt(i);
    if ((next & 0xC0) != 0x80) return {};
    value = (value << 6) | (next & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {Utf8Status::Complete, value, length};
}

inline constexpr std::size_t kLongestUtf8 = 4;

// Writes the UTF-8 bytes of `codePoint` (at most kLongestUtf8) to `out`; returns how many.
constexpr std::size_t encodeUtf8(char32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

}  // namespace tarvelin::platform

#pragma once

// UTF-8 for the text layer of a PDF, so that what a page shows can be selected and searched.

#include <array>

namespace tarvelin::host::pdf {

struct Utf8 {
  std::array<char, 4> bytes{};
  int length = 0;
};

constexpr Utf8 utf8Of(char32_t c) {
  Utf8 out;
  auto put = [&out](unsigned value) { out.bytes[out.length++] = static_cast<char>(value); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace tarvelin::host::pdf

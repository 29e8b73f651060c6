#pragma once

// How a PC attribute byte looks on a terminal: the low nibble is the foreground (bit 3 bright),
// bits 4 to 6 the background, bit 7 blinking. Light grey on black, the only attribute the
// program writes, is shown in the terminal's own default colours.

#include <array>
#include <cstdint>

namespace tarvelin::host {

struct CellStyle {
  bool terminalDefault = true;  // the terminal's own colours; the fields below do not apply
  std::uint8_t foreground = 7;  // a curses colour number, 0..7
  std::uint8_t background = 0;
  bool bright = false;
  bool blink = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The PC's colour order (black, blue, green, cyan, red, magenta, brown, grey) in curses numbers.
inline constexpr std::array<std::uint8_t, 8> kCursesColourOfPc{{0, 4, 2, 6, 1, 5, 3, 7}};

inline constexpr std::uint8_t kNormalAttribute = 0x07;

constexpr CellStyle styleOf(std::uint8_t attribute) {
  if (attribute == kNormalAttribute) return {};
  return {false, kCursesColourOfPc[attribute & 0x07], kCursesColourOfPc[(attribute >> 4) & 0x07],
          (attribute & 0x08) != 0, (attribute & 0x80) != 0};
}

}  // namespace tarvelin::host

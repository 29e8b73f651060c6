#pragma once

// What the printer put on paper: pages of printed lines, each a list of character cells at
// exact positions. Positions are kept in the printer's own fine units, so a renderer places
// every glyph where the print head struck it, whatever pitch was in force.

#include <cstdint>
#include <vector>

namespace tarvelin::epson {

// Horizontal positions are counted in 1/360 inch: every pitch the printer has (10, 12 and
// 15 characters per inch, the condensed 17.14 and 20, and their double widths) is a whole
// number of these.
inline constexpr int kHorizontalUnitsPerInch = 360;
// Vertical positions are counted in 1/216 inch, the paper-feed step of the line-spacing
// commands.
inline constexpr int kVerticalUnitsPerInch = 216;

// Character widths in horizontal units.
inline constexpr int kPica = 36;            // 10 cpi
inline constexpr int kElite = 30;           // 12 cpi
inline constexpr int kFifteen = 24;         // 15 cpi
inline constexpr int kCondensed = 21;       // 17.14 cpi, condensed pica
inline constexpr int kCondensedElite = 18;  // 20 cpi

// The carriage prints 8 inches: 80 columns of pica, 137 of condensed.
inline constexpr int kCarriageWidth = 8 * kHorizontalUnitsPerInch;
// Continuous forms are 11 inches long; at 6 lines per inch that is 66 lines.
inline constexpr int kDefaultLineSpacing = kVerticalUnitsPerInch / 6;
inline constexpr int kDefaultPageLength = 11 * kVerticalUnitsPerInch;

struct Cell {
  std::uint8_t code = 0x20;   // the byte as received
  char32_t character = U' ';  // what the byte shows in the character table in force
  int x = 0;                  // left edge, from the left end of the carriage
  int pitch = kPica;          // the width of a single-width character in force
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool doubleWidth = false;  // the character is twice `pitch` wide

  int width() const { return doubleWidth ? 2 * pitch : pitch; }
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The characters struck at one vertical position, in the order they arrived (a carriage
// return without a line feed overprints the same line).
struct Line {
  int top = 0;  // from the top of the form
  std::vector<Cell> cells;
};

struct Page {
  // The form length in force when the page ended; longer than the sheet when a program set
  // a long form.
  int length = kDefaultPageLength;
  std::vector<Line> lines;  // from top to bottom; only lines that hold characters
};

}  // namespace tarvelin::epson

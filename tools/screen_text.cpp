/*
 * Turns the UTF-8 text of a captured terminal screen into a grid of code page 437 codes.
 * parseScreenCapture() cuts the text at line feeds and hands each line to parseRow(), which fills
 * one row of cells. The first error ends the work and leaves the remaining cells unparsed, so
 * `error` must be checked before the cells are used.
 */
#include "tools/screen_text.h"

#include <cstdio>

#include "platform/code_page.h"
#include "platform/utf8.h"

namespace tarvelin::tools {
namespace {

// Takes positions counted from 0 and prints them from 1: where(2, 80) gives "row 3, column 81: ".
std::string where(int row, int column) {
  return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) + ": ";
}

std::string codePointName(char32_t codePoint) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
  return name;
}

bool isControl(char32_t codePoint) {
  return codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0);
}

// Fills `cells` from one line of the capture; an error message when the line is no row.
std::string parseRow(std::string_view line, int row, ScreenRow& cells) {
  cells.fill(' ');
  int column = 0;
  while (!line.empty()) {
    const platform::Utf8Char character = platform::decodeUtf8(line);
    if (character.status != platform::Utf8Status::Complete) {
      return where(row, column) + "the bytes are not UTF-8";
    }
    if (isControl(character.codePoint)) {
      return where(row, column) + "the control character " + codePointName(character.codePoint);
    }
    const auto code = platform::cp437FromUnicode(character.codePoint);
    if (!code) {
      return where(row, column) + codePointName(character.codePoint) +
             " is not a character of the PC screen";
    }
    // Tested only once another character has been decoded, so a row of exactly 80 passes. It must
    // stay ahead of the store below, which would otherwise write past the row.
    if (column == kScreenColumns) {
      return where(row, column) + "the row is wider than " + std::to_string(kScreenColumns) +
             " cells";
    }
    cells[static_cast<std::size_t>(column++)] = *code;
    // Advances by the character's bytes, while `column` advances by one cell.
    line.remove_prefix(character.length);
  }
  return {};
}

}  // namespace

ParsedScreen parseScreenCapture(std::string_view capture) {
  ParsedScreen parsed;
  // Every row ends with a line feed; a last row without one still counts.
  if (capture.ends_with('\n')) capture.remove_suffix(1);
  int row = 0;
  for (;;) {
    const std::size_t end = capture.find('\n');
    // Stops a 26th row before it is used as an index into the cells.
    if (row == kScreenRows) {
      parsed.error = "the capture has more than " + std::to_string(kScreenRows) + " rows";
      return parsed;
    }
    parsed.error =
        parseRow(capture.substr(0, end), row, parsed.cells[static_cast<std::size_t>(row)]);
    if (!parsed.error.empty()) return parsed;
    ++row;
    // An empty capture also gets here after one blank row, and so is reported as having 1 row.
    if (end == std::string_view::npos) break;
    capture.remove_prefix(end + 1);
  }
  if (row != kScreenRows) {
    parsed.error = "the capture has " + std::to_string(row) + (row == 1 ? " row" : " rows") +
                   ", not " + std::to_string(kScreenRows);
  }
  return parsed;
}

}  // namespace tarvelin::tools

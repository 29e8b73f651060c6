/*
 * Keeps the text screen's cells and cursor in memory and tracks which rows a frame has to send.
 * Changes set bits in changes_, one per row and one for the cursor; rowChanged then compares a
 * marked row with shown_, the copy of what went out last. clearChanges ends the cycle and belongs
 * after the frame is sent, since rows not yet sent would otherwise count as shown.
 */
#include "host/terminal/text_display.h"

#include <algorithm>

#include "platform/display_modes.h"

namespace tarvelin::host {

TextDisplay::TextDisplay() {
  markAllChanged();
}

void TextDisplay::setMode(std::uint8_t mode) {
  mode_ = mode;
  const platform::DisplayMode& set = platform::displayMode(mode);
  cells_.reset(set.columns);
  cursorRow_ = 0;
  cursorColumn_ = 0;
  cursorStart_ = set.cursorStartLine;
  cursorEnd_ = set.cursorEndLine;
  markAllChanged();
}

void TextDisplay::setCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  if (startLine == cursorStart_ && endLine == cursorEnd_) return;
  cursorStart_ = startLine;
  cursorEnd_ = endLine;
  changes_ |= kCursorChange;
}

bool TextDisplay::setCursorPosition(std::uint8_t row, std::uint8_t column) {
  if (row == cursorRow_ && column == cursorColumn_) return false;
  cursorRow_ = row;
  cursorColumn_ = column;
  changes_ |= kCursorChange;
  return true;
}

CursorShape TextDisplay::cursorShape() const {
  // The normal shape covers the cell's last two scan lines; anything taller, as the insert
  // shape is, reads best as a block.
  const int start = cursorStart_ & 0x1F;
  return start + 1 < cursorEnd_ ? CursorShape::Block : CursorShape::Underline;
}

void TextDisplay::scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                           std::uint8_t left, std::uint8_t bottom, std::uint8_t right) {
  const platform::RowSpan moved = cells_.scrollUp(lines, attribute, top, left, bottom, right);
  for (int row = moved.first; row <= moved.last; ++row) changes_ |= rowBit(row);
}

void TextDisplay::writeRun(std::uint8_t row, std::uint8_t column,
                           std::span<const std::uint8_t> codes, std::uint8_t attribute) {
  if (codes.empty()) return;
  // The cursor ends after the run but stops at the last column: with 80 columns, five codes from
  // column 78 give min(83, 79) = 79. It moves even when the row is off the screen and nothing is
  // written.
  const auto after = std::min<std::size_t>(column + codes.size(), columns() - 1);
  setCursorPosition(row, static_cast<std::uint8_t>(after));
  if (row >= platform::kScreenRows) return;
  // Written whatever the cells hold: finding out first would cost as much as the write, and
  // the frame compares the row with what the terminal shows anyway.
  cells_.writeRun(row, column, codes, attribute);
  changes_ |= rowBit(row);
}

// Looks only at character codes, so a row of coloured blanks counts as unused; -1 means that all
// rows are blank.
int TextDisplay::lastUsedRow() const {
  for (int row = platform::kScreenRows - 1; row >= 0; --row) {
    for (int column = 0; column < columns(); ++column) {
      if (!showsBlank(cells_.cell(row, column).code)) return row;
    }
  }
  return -1;
}

bool TextDisplay::rowChanged(int row) const {
  // Forced rows skip the comparison, because the terminal may no longer show what shown_ holds.
  if ((forcedRows_ & rowBit(row)) != 0) return true;
  return (changes_ & rowBit(row)) != 0 && !cells_.sameRow(row, shown_);
}

void TextDisplay::markAllChanged() {
  changes_ = kAllChanges;
  forcedRows_ = kAllChanges;
}

void TextDisplay::clearChanges() {
  for (int row = 0; row < platform::kScreenRows; ++row) {
    // Rows without a mark already match shown_, so only the marked ones are copied.
    if ((changes_ & rowBit(row)) != 0) shown_.copyRow(row, cells_);
  }
  changes_ = 0;
  forcedRows_ = 0;
}

}  // namespace tarvelin::host

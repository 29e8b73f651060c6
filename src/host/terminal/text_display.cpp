#include "host/terminal/text_display.h"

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

void TextDisplay::writeRun(std::span<const std::uint8_t> codes, std::uint8_t attribute) {
  if (codes.empty()) return;
  // The first code already moves the cursor off its cell, so the cursor counts as changed
  // without a comparison.
  std::uint32_t marks = kCursorChange;
  if (cursorRow_ < kRows && cursorColumn_ < columns()) {
    cells_.writeRun(cursorRow_, cursorColumn_, codes, attribute);
    marks |= rowBit(cursorRow_);
  }
  cursorColumn_ = static_cast<std::uint8_t>(cursorColumn_ + codes.size());
  changes_ |= marks;
}

void TextDisplay::write(std::uint8_t code, std::uint8_t attribute) {
  if (cursorRow_ >= kRows || cursorColumn_ >= columns()) return;
  const platform::Cell written{code, attribute};
  if (cells_.cell(cursorRow_, cursorColumn_) == written) return;
  cells_.setCell(cursorRow_, cursorColumn_, written);
  changes_ |= rowBit(cursorRow_);
}

int TextDisplay::lastUsedRow() const {
  for (int row = kRows - 1; row >= 0; --row) {
    for (int column = 0; column < columns(); ++column) {
      if (!showsBlank(cells_.cell(row, column).code)) return row;
    }
  }
  return -1;
}

bool TextDisplay::rowChanged(int row) const {
  if ((forcedRows_ & rowBit(row)) != 0) return true;
  return (changes_ & rowBit(row)) != 0 && !cells_.sameRow(row, shown_);
}

void TextDisplay::markAllChanged() {
  changes_ = kAllChanges;
  forcedRows_ = kAllChanges;
}

void TextDisplay::clearChanges() {
  for (int row = 0; row < kRows; ++row) {
    if ((changes_ & rowBit(row)) != 0) shown_.copyRow(row, cells_);
  }
  changes_ = 0;
  forcedRows_ = 0;
}

}  // namespace tarvelin::host

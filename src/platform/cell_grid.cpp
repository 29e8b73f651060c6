#include "platform/cell_grid.h"

#include <algorithm>

namespace tarvelin::platform {

void CellGrid::reset(int columns) {
  columns_ = columns;
  for (Row& row : rows_) row.fill(Cell{});
}

std::string CellGrid::rowCodes(int row) const {
  std::string codes(static_cast<std::size_t>(columns_), ' ');
  for (int column = 0; column < columns_; ++column) {
    codes[static_cast<std::size_t>(column)] = static_cast<char>(rows_[row][column].code);
  }
  return codes;
}

void CellGrid::writeRun(int row, int column, std::span<const std::uint8_t> codes,
                        std::uint8_t attribute) {
  if (column >= columns_) return;
  const std::size_t fits = std::min<std::size_t>(codes.size(), columns_ - column);
  Cell* const cells = &rows_[row][column];
  for (std::size_t i = 0; i < fits; ++i) cells[i] = Cell{codes[i], attribute};
}

RowSpan CellGrid::scrollUp(int lines, std::uint8_t attribute, int top, int left, int bottom,
                           int right) {
  const int last = std::min(bottom, kRows - 1);
  const int rightmost = std::min(right, columns_ - 1);
  if (top > last || left > rightmost) return {};
  const int height = last - top + 1;
  if (lines == 0 || lines >= height) {
    blank(top, left, last, rightmost, attribute);
    return {top, last};
  }
  for (int row = top; row <= last - lines; ++row) {
    std::copy(&rows_[row + lines][left], &rows_[row + lines][rightmost] + 1, &rows_[row][left]);
  }
  blank(last - lines + 1, left, last, rightmost, attribute);
  return {top, last};
}

void CellGrid::blank(int top, int left, int bottom, int right, std::uint8_t attribute) {
  for (int row = top; row <= bottom; ++row) {
    std::fill(&rows_[row][left], &rows_[row][right] + 1, Cell{' ', attribute});
  }
}

}  // namespace tarvelin::platform

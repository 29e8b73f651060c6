/*
 * Keeps characters and attributes in separate row arrays, plus one note per row: the attribute the
 * whole stored row holds, or a mixed mark when that isn't known. Writes, scrolls and blanking all
 * pass through noteAfter() to keep the note true, and writeRun() relies on it to skip attribute
 * work.
 */
#include "platform/cell_grid.h"

#include <algorithm>
#include <cstring>

namespace tarvelin::platform {

namespace {
constexpr Cell kBlankCell{};
}  // namespace

// Fills the full stored width, even past `columns`, so each row's note holds for the entire row.
void CellGrid::reset(int columns) {
  columns_ = columns;
  for (auto& row : codes_) row.fill(kBlankCell.code);
  for (auto& row : attributes_) row.fill(kBlankCell.attribute);
  rowAttributes_.fill(kBlankCell.attribute);
}

// Must run before the row's note is replaced. A narrower span keeps a uniform note only if it
// brings the same attribute.
int CellGrid::noteAfter(int row, int left, int right, int taken) const {
  if (left == 0 && right == kMaxColumns - 1) return taken;
  return rowAttributes_[row] == taken ? taken : kMixedAttributes;
}

bool CellGrid::sameRow(int row, const CellGrid& other) const {
  return codes_[row] == other.codes_[row] && attributes_[row] == other.attributes_[row];
}

void CellGrid::copyRow(int row, const CellGrid& other) {
  codes_[row] = other.codes_[row];
  attributes_[row] = other.attributes_[row];
  rowAttributes_[row] = other.rowAttributes_[row];
}

void CellGrid::writeRun(int row, int column, std::span<const std::uint8_t> codes,
                        std::uint8_t attribute) {
  // Also keeps the subtraction below from wrapping: with 80 columns, five codes at column 78 leave
  // room for two.
  if (column >= columns_) return;
  const std::size_t fits = std::min<std::size_t>(codes.size(), columns_ - column);
  std::copy_n(codes.begin(), fits, &codes_[row][column]);
  if (rowAttributes_[row] == attribute) return;
  std::fill_n(&attributes_[row][column], fits, attribute);
  rowAttributes_[row] = noteAfter(row, column, column + static_cast<int>(fits) - 1, attribute);
}

RowSpan CellGrid::scrollUp(int lines, std::uint8_t attribute, int top, int left, int bottom,
                           int right) {
  const int last = std::min(bottom, kScreenRows - 1);
  const int rightmost = std::min(right, columns_ - 1);
  if (top > last || left > rightmost) return {};
  const int height = last - top + 1;
  if (lines == 0 || lines >= height) {
    blank(top, left, last, rightmost, attribute);
    return {top, last};
  }
  const auto width = static_cast<std::size_t>(rightmost - left + 1);
  // Goes top down so each source row is read before it is overwritten: scrolling rows 0 to 24 by
  // one copies 1 to 24 upward, then blanks 24.
  for (int row = top; row <= last - lines; ++row) {
    std::memcpy(&codes_[row][left], &codes_[row + lines][left], width);
    std::memcpy(&attributes_[row][left], &attributes_[row + lines][left], width);
    rowAttributes_[row] = noteAfter(row, left, rightmost, rowAttributes_[row + lines]);
  }
  blank(last - lines + 1, left, last, rightmost, attribute);
  return {top, last};
}

void CellGrid::blank(int top, int left, int bottom, int right, std::uint8_t attribute) {
  const auto width = static_cast<std::size_t>(right - left + 1);
  for (int row = top; row <= bottom; ++row) {
    std::memset(&codes_[row][left], kBlankCell.code, width);
    std::memset(&attributes_[row][left], attribute, width);
    rowAttributes_[row] = noteAfter(row, left, right, attribute);
  }
}

}  // namespace tarvelin::platform

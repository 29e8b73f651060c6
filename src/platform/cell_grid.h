#pragma once

// The cells of a PC text screen: 25 rows of 40 or 80 cells, each a code-page character and an
// attribute, with the operations the video service does on them. Rows and columns are counted
// from 0. The host's display and the test machine both keep their screen in one.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tarvelin::platform {

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Rows `first` to `last`; none when `last` is below `first`.
struct RowSpan {
  int first = 0;
  int last = -1;
};

class CellGrid {
 public:
  static constexpr int kMaxColumns = 80;

  // Every cell blank with attribute 07h, 80 to a row.
  CellGrid() { reset(kMaxColumns); }

  // Every cell blank with attribute 07h, `columns` to a row.
  void reset(int columns);

  int columns() const { return columns_; }
  Cell cell(int row, int column) const { return {codes_[row][column], attributes_[row][column]}; }
  void setCell(int row, int column, Cell cell) {
    codes_[row][column] = cell.code;
    attributes_[row][column] = cell.attribute;
    if (rowAttributes_[row] != cell.attribute) rowAttributes_[row] = kMixedAttributes;
  }
  // The codes of a row's columns() cells; the view lasts until the grid changes.
  std::string_view rowView(int row) const {
    return {reinterpret_cast<const char*>(codes_[row].data()), static_cast<std::size_t>(columns_)};
  }
  std::string rowCodes(int row) const { return std::string(rowView(row)); }
  // Whether all kMaxColumns cells of the row, those past columns() included, are those of
  // the same row of `other`.
  bool sameRow(int row, const CellGrid& other) const;
  // All kMaxColumns cells of the row from the same row of `other`.
  void copyRow(int row, const CellGrid& other);

  // `codes` with `attribute` into the cells from (row, column) on along the row; those that
  // would fall past its last column are left out. A row whose cells all have `attribute`
  // already takes only the codes.
  void writeRun(int row, int column, std::span<const std::uint8_t> codes, std::uint8_t attribute);
  // Moves the window's rows up by `lines` and blanks the rows that uncovers with `attribute`;
  // 0 lines, or at least as many as the window has, blanks the whole window. The window is cut
  // to the grid; the result is the rows it covers.
  RowSpan scrollUp(int lines, std::uint8_t attribute, int top, int left, int bottom, int right);

 private:
  // The codes and the attributes are kept apart, so that a run of cells is a copy of its
  // codes beside a fill of its attribute.
  using Plane = std::array<std::array<std::uint8_t, kMaxColumns>, kScreenRows>;

  // A row's note when its cells do not all have one attribute; otherwise the note is that
  // attribute, for all kMaxColumns cells.
  static constexpr int kMixedAttributes = -1;

  void blank(int top, int left, int bottom, int right, std::uint8_t attribute);
  // The note of a row whose cells from `left` to `right` now have those of a row noted
  // `taken`, or `taken` itself.
  int noteAfter(int row, int left, int right, int taken) const;

  Plane codes_;
  Plane attributes_;
  // Each row's note. A screen is mostly one attribute, so runs find their cells' attributes
  // set already and a run is a copy of its codes alone.
  std::array<int, kScreenRows> rowAttributes_;
  int columns_ = kMaxColumns;
};

}  // namespace tarvelin::platform

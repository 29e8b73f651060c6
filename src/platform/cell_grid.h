#pragma once

// The cells of a PC text screen: 25 rows of 40 or 80 cells, each a code-page character and an
// attribute, with the operations the video service does on them. Rows and columns are counted
// from 0. The host's display and the test machine both keep their screen in one.

#include <array>
#include <cstdint>
#include <span>
#include <string>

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
  static constexpr int kRows = 25;
  static constexpr int kMaxColumns = 80;
  using Row = std::array<Cell, kMaxColumns>;

  // Every cell blank with attribute 07h, `columns` to a row.
  void reset(int columns);

  int columns() const { return columns_; }
  const Cell& cell(int row, int column) const { return rows_[row][column]; }
  void setCell(int row, int column, Cell cell) { rows_[row][column] = cell; }
  // All kMaxColumns cells of a row, those past columns() included.
  const Row& row(int row) const { return rows_[row]; }
  // The codes of a row's columns() cells.
  std::string rowCodes(int row) const;

  // `codes` with `attribute` into the cells from (row, column) on along the row; those that
  // would fall past its last column are left out.
  void writeRun(int row, int column, std::span<const std::uint8_t> codes, std::uint8_t attribute);
  // Moves the window's rows up by `lines` and blanks the rows that uncovers with `attribute`;
  // 0 lines, or at least as many as the window has, blanks the whole window. The window is cut
  // to the grid; the result is the rows it covers.
  RowSpan scrollUp(int lines, std::uint8_t attribute, int top, int left, int bottom, int right);

 private:
  void blank(int top, int left, int bottom, int right, std::uint8_t attribute);

  std::array<Row, kRows> rows_{};
  int columns_ = kMaxColumns;
};

}  // namespace tarvelin::platform

#pragma once

// The PC text display as the video service leaves it: 25 rows of 40 or 80 cells, each a
// code-page character and an attribute, and the hardware cursor with its position and shape.
// It also notes which rows and what else changed since the terminal was last brought up to
// date, so that only those go out. A row counts as changed when its cells differ from what it
// held then. A write notes that it touched the row, and the comparison with what the terminal
// shows waits for the next frame: a row written with what it held, or written and written
// back, is no change.

#include <array>
#include <cstdint>
#include <span>

#include "platform/cell_grid.h"
#include "platform/platform.h"

namespace tarvelin::host {

enum class CursorShape : std::uint8_t { Underline, Block };

class TextDisplay {
 public:
  static constexpr int kMaxColumns = platform::CellGrid::kMaxColumns;

  TextDisplay();

  // Sets a mode the way the video service does: the display is blanked, the cursor goes home
  // and takes the mode's normal shape.
  void setMode(std::uint8_t mode);
  void setCursorShape(std::uint8_t startLine, std::uint8_t endLine);
  // True when the cursor moved: a program sends the cursor where it already is again and again.
  bool setCursorPosition(std::uint8_t row, std::uint8_t column);
  void scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                std::uint8_t bottom, std::uint8_t right);
  // `codes` into the cells of `row` from `column` on, the cursor going to each in turn and
  // then to the cell after the last, or staying on the row's last; cells off the display are
  // not written.
  void writeRun(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> codes,
                std::uint8_t attribute);

  std::uint8_t mode() const { return mode_; }
  int columns() const { return cells_.columns(); }
  platform::Cell cell(int row, int column) const { return cells_.cell(row, column); }
  const platform::CellGrid& cells() const { return cells_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return (cursorStart_ & platform::kHiddenCursorBit) == 0; }
  CursorShape cursorShape() const;
  // The last row, counted from 0, that holds anything but blanks; -1 when all are blank.
  int lastUsedRow() const;

  bool rowChanged(int row) const;
  bool cursorChanged() const { return (changes_ & kCursorChange) != 0; }
  bool layoutChanged() const { return (changes_ & kLayoutChange) != 0; }
  // Asked after every call of the video service; true also where a row was written with what
  // it held, or written and then written back.
  bool anyChange() const { return changes_ != 0; }
  // Everything counts as changed, whatever the cells hold, as after the terminal lost what
  // it showed.
  void markAllChanged();
  // The terminal is up to date: what the display holds now is what later writes are
  // compared with.
  void clearChanges();

 private:
  // The change marks: a bit for each row, then the cursor and the layout.
  static constexpr std::uint32_t kCursorChange = std::uint32_t{1} << platform::kScreenRows;
  static constexpr std::uint32_t kLayoutChange = std::uint32_t{1} << (platform::kScreenRows + 1);
  static constexpr std::uint32_t kAllChanges = (kLayoutChange << 1) - 1;
  static constexpr std::uint32_t rowBit(int row) { return std::uint32_t{1} << row; }

  platform::CellGrid cells_;
  // The cells as they were when the terminal was last brought up to date.
  platform::CellGrid shown_;
  std::uint8_t mode_ = 3;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  std::uint8_t cursorStart_ = 6;
  std::uint8_t cursorEnd_ = 7;
  // The rows written (each may hold what it held before), the cursor and the layout.
  std::uint32_t changes_ = kAllChanges;
  // The rows that count as changed whatever they hold.
  std::uint32_t forcedRows_ = kAllChanges;
};

// Codes whose glyph is an empty cell: NUL, the blank and the no-break space.
constexpr bool showsBlank(std::uint8_t code) {
  return code == 0x00 || code == 0x20 || code == 0xFF;
}

}  // namespace tarvelin::host

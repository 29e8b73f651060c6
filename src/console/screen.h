#pragma once

// The one text screen: 25 rows of 40 or 80 cells, rows 1 to 24 scrolling and row 25 fixed,
// the cursor kept here and sent to the display at every move, and every way of writing to it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "runtime/print_target.h"
#include "runtime/text_storage.h"

namespace tarvelin {

class Tones;

// Counted from 1.
struct ScreenPosition {
  std::uint8_t row = 1;
  std::uint8_t column = 1;
  friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};

using platform::kScreenRows;
// The rows that scroll; the last row never moves, and only explicit positioning reaches it.
inline constexpr int kScrollRows = kScreenRows - 1;
inline constexpr std::uint8_t kTextAttribute = 0x07;
inline constexpr std::uint8_t kFillAttribute = 0x07;

class TextScreen final : public PrintTarget {
 public:
  TextScreen(platform::Video& video, Tones& tones, Printing& printing);

  void initScreen();
  void restoreScreen(bool equipmentChanged, bool normalEnd);
  void clearScreen();
  // Validated: out of range raises 5 "Illegal function call" and changes nothing.
  void locateCursor(std::int16_t row, std::int16_t column);
  void setCursor(ScreenPosition position);
  ScreenPosition cursorPosition() const { return cursor_; }
  void showCursor(bool insertShape);
  void hideCursor();

  void putScreenChar(std::uint8_t code);
  void writeScreenChar(std::uint8_t code);
  void writeScreenText(Bytes text);
  void writeScreenText(std::string_view text) { writeScreenText(bytesOf(text)); }
  void endScreenLine();
  void beginScreenPrint();

  // The line entry's start position and the position it saved during an insertion, which
  // move up with the screen when rows 1 to 24 scroll. Either may be null.
  void followScroll(ScreenPosition* start, ScreenPosition* saved);

  std::uint8_t mode() const { return mode_; }
  std::uint8_t startupMode() const { return startupMode_; }
  std::uint8_t width() const { return width_; }
  std::uint8_t cursorStartLine() const { return cursorStartLine_; }
  std::uint8_t cursorEndLine() const { return cursorEndLine_; }

  // The screen as a print target: each item goes to the screen as one text.
  std::uint8_t printWidth() const { return width_; }
  std::uint8_t printColumn() const { return static_cast<std::uint8_t>(cursor_.column - 1); }
  PrintPosition printPosition() const override { return {printWidth(), printColumn()}; }
  void printItem(Bytes text, ItemEnd end) override;

 private:
  // For each code, whether it does something other than fill the cell at the cursor. A tab
  // acts for writeScreenChar, which expands it, and is a glyph like any other for
  // putScreenChar; the caller's table says which.
  using CodeActions = std::array<bool, 256>;

  void sendCursor();
  // Ends every way of writing: the display learns where the cursor is, unless it stands there.
  void showCursorPosition();
  // The codes in turn, then what `itemEnd` says; then the display learns where the cursor is.
  // The codes before the first with an action go to the display as one run for each row they
  // fall on, so a text without actions that ends on its row is a single run.
  void writeCodes(Bytes codes, const CodeActions& actions, ItemEnd itemEnd);
  // Codes that only fill cells, from the cursor to at most the row's end.
  void writeCells(Bytes cells);
  // What a code with an action does to the screen and the cursor.
  void act(std::uint8_t code);
  void advance();
  void newLine();
  // A move of the cursor that the display learns of later.
  void moveCursor(ScreenPosition to) {
    cursor_ = to;
    cursorShown_ = false;
  }
  // The cells from the cursor to the row's end, the cursor's own included.
  std::size_t cellsLeftOnRow() const;

  platform::Video& video_;
  Tones& tones_;
  Printing& printing_;
  std::uint8_t mode_ = 3;
  std::uint8_t startupMode_ = 3;
  std::uint8_t width_ = 80;
  ScreenPosition cursor_;
  // Whether the display's cursor stands on the cursor, as the screen last put it there: not
  // while a run is under way, since a run that fails leaves it on any of its cells, nor after a
  // move the display has not been told of.
  bool cursorShown_ = false;
  std::uint8_t cursorStartLine_ = 6;
  std::uint8_t cursorEndLine_ = 7;
  std::uint8_t textAttribute_ = kTextAttribute;
  std::uint8_t fillAttribute_ = kFillAttribute;
  ScreenPosition* followedStart_ = nullptr;
  ScreenPosition* followedSaved_ = nullptr;
};

}  // namespace tarvelin

#pragma once

// The one text screen: 25 rows of 40 or 80 cells, rows 1 to 24 scrolling and row 25 fixed,
// the cursor kept here and sent to the display at every move, and every way of writing to it.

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

inline constexpr std::uint8_t kScreenRows = 25;
inline constexpr std::uint8_t kScrollRows = 24;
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

  // The screen as a print target.
  std::uint8_t printWidth() const { return width_; }
  std::uint8_t printColumn() const { return static_cast<std::uint8_t>(cursor_.column - 1); }
  PrintPosition printPosition() const override { return {printWidth(), printColumn()}; }
  void printItem(Bytes text, ItemEnd end) override;

 private:
  void sendCursor();
  // What a character does to the cells and the cursor, without telling the display where
  // the cursor now is.
  void applyChar(std::uint8_t code);
  void advance();
  void newLine();
  // The cells left on the cursor's row before its last one, which a run may fill.
  std::size_t cellsBeforeRowEnd() const;
  // Codes that only fill cells, none of them in the row's last cell, at the cursor.
  void writeCellRun(Bytes codes);
  // The text's characters as writeScreenChar writes them, once the display's cursor agrees
  // with the screen's.
  void writeChars(Bytes text);
  // Its way for any other text.
  void writeRunsAndActions(Bytes text);

  platform::Video& video_;
  Tones& tones_;
  Printing& printing_;
  std::uint8_t mode_ = 3;
  std::uint8_t startupMode_ = 3;
  std::uint8_t width_ = 80;
  ScreenPosition cursor_;
  std::uint8_t cursorStartLine_ = 6;
  std::uint8_t cursorEndLine_ = 7;
  std::uint8_t textAttribute_ = kTextAttribute;
  std::uint8_t fillAttribute_ = kFillAttribute;
  ScreenPosition* followedStart_ = nullptr;
  ScreenPosition* followedSaved_ = nullptr;
};

}  // namespace tarvelin

#include "console/screen.h"

#include <algorithm>
#include <array>

#include "console/tones.h"
#include "platform/control_codes.h"
#include "platform/display_modes.h"
#include "runtime/error_codes.h"

namespace tarvelin {

namespace {

constexpr std::uint8_t kInsertStartLine = 4;
constexpr std::uint8_t kTabStop = 8;

using platform::control::kBell;
using platform::control::kCarriageReturn;
using platform::control::kCursorLeft;
using platform::control::kCursorRight;
using platform::control::kFormFeed;
using platform::control::kLineFeed;
using platform::control::kTab;

// The codes that fill the cell at the cursor, for putScreenChar; the others have an action.
constexpr std::array<bool, 256> kFillsOneCell = [] {
  std::array<bool, 256> table{};
  table.fill(true);
  for (std::uint8_t code :
       {kBell, kLineFeed, kFormFeed, kCarriageReturn, kCursorRight, kCursorLeft}) {
    table[code] = false;
  }
  return table;
}();

// The same for writeScreenChar, to which a tab is blanks up to the next stop.
constexpr std::array<bool, 256> kFillsOneCellBesideTabs = [] {
  std::array<bool, 256> table = kFillsOneCell;
  table[kTab] = false;
  return table;
}();

constexpr std::array<std::uint8_t, kTabStop> kTabBlanks = [] {
  std::array<std::uint8_t, kTabStop> blanks{};
  blanks.fill(' ');
  return blanks;
}();

// How many codes from the start of `codes` only fill a cell.
std::size_t cellsOnly(Bytes codes, const std::array<bool, 256>& fills) {
  const auto action = std::find_if(codes.begin(), codes.end(),
                                   [&fills](std::uint8_t code) { return !fills[code]; });
  return static_cast<std::size_t>(action - codes.begin());
}

}  // namespace

TextScreen::TextScreen(platform::Video& video, Tones& tones, Printing& printing)
    : video_(video), tones_(tones), printing_(printing) {}

void TextScreen::initScreen() {
  const std::uint8_t chosen = platform::textModeFor(video_.readVideoMode());
  // Setting the mode even when it is already in use gives a display in a known state.
  video_.setVideoMode(chosen);
  mode_ = chosen;
  startupMode_ = chosen;
  const platform::DisplayMode& set = platform::displayMode(chosen);
  width_ = set.columns;
  cursorStartLine_ = set.cursorStartLine;
  cursorEndLine_ = set.cursorEndLine;
  setCursor({1, 1});
  hideCursor();
}

void TextScreen::restoreScreen(bool equipmentChanged, bool normalEnd) {
  if (equipmentChanged || (normalEnd && mode_ != startupMode_)) {
    video_.setVideoMode(startupMode_);
    width_ = platform::displayMode(startupMode_).columns;
    setCursor({1, 1});
  }
  mode_ = startupMode_;
}

void TextScreen::clearScreen() {
  video_.scrollUp(0, fillAttribute_, 0, 0, kScreenRows - 1, static_cast<std::uint8_t>(width_ - 1));
  setCursor({1, 1});
}

void TextScreen::locateCursor(std::int16_t row, std::int16_t column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > width_) {
    raiseError(error::kIllegalFunctionCall);
  }
  setCursor({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)});
}

void TextScreen::setCursor(ScreenPosition position) {
  cursor_ = position;
  sendCursor();
}

void TextScreen::showCursor(bool insertShape) {
  video_.setCursorShape(insertShape ? kInsertStartLine : cursorStartLine_, cursorEndLine_);
}

void TextScreen::hideCursor() {
  video_.setCursorShape(cursorStartLine_ | platform::kHiddenCursorBit, cursorEndLine_);
}

void TextScreen::sendCursor() {
  video_.setCursorPosition(static_cast<std::uint8_t>(cursor_.row - 1),
                           static_cast<std::uint8_t>(cursor_.column - 1));
}

void TextScreen::putScreenChar(std::uint8_t code) {
  writeCodes(Bytes(&code, 1), TabCode::Shows);
}

void TextScreen::writeCodes(Bytes codes, TabCode tab) {
  const std::array<bool, 256>& fills =
      tab == TabCode::Shows ? kFillsOneCell : kFillsOneCellBesideTabs;
  while (!codes.empty()) {
    const std::size_t cells =
        cellsOnly(codes.first(std::min(codes.size(), cellsLeftOnRow())), fills);
    if (cells != 0) {
      writeCells(codes.first(cells));
      codes = codes.subspan(cells);
    } else if (codes.front() == kTab) {
      // At least one blank, and a blank in the row's last column wraps the cursor to column
      // 1, which ends the tab.
      const std::size_t toStop = kTabStop - (cursor_.column - 1) % kTabStop;
      writeCells(Bytes(kTabBlanks).first(std::min(toStop, cellsLeftOnRow())));
      codes = codes.subspan(1);
    } else {
      act(codes.front());
      codes = codes.subspan(1);
    }
    // The screen never reads the display's cursor back: the display learns where it is
    // after every step.
    sendCursor();
  }
}

void TextScreen::writeCells(Bytes cells) {
  // The run puts the display's cursor on each of its cells as it writes them.
  video_.writeCharRun(static_cast<std::uint8_t>(cursor_.row - 1),
                      static_cast<std::uint8_t>(cursor_.column - 1), cells, textAttribute_);
  // Every cell but the last moves the cursor along the row; after the last comes the advance
  // step, which wraps at the row's end.
  cursor_.column = static_cast<std::uint8_t>(cursor_.column + cells.size() - 1);
  advance();
}

void TextScreen::act(std::uint8_t code) {
  switch (code) {
    case kBell:
      tones_.ringBell();
      break;
    case kCursorLeft:
      if (cursor_.column > 1) {
        --cursor_.column;
      } else if (cursor_.row > 1) {
        --cursor_.row;
        cursor_.column = width_;
      }
      break;
    case kCursorRight:
      advance();
      break;
    case kCarriageReturn:
    case kLineFeed:
      newLine();
      break;
    case kFormFeed:
      clearScreen();
      break;
  }
}

std::size_t TextScreen::cellsLeftOnRow() const {
  // A column past the width, which only setCursor can give, leaves the one cell whose
  // advance step wraps.
  return cursor_.column <= width_ ? std::size_t{width_} - cursor_.column + 1 : 1;
}

void TextScreen::advance() {
  if (cursor_.column + 1 > width_) {
    newLine();
  } else {
    ++cursor_.column;
  }
}

void TextScreen::newLine() {
  cursor_.column = 1;
  if (cursor_.row < kScrollRows) {
    ++cursor_.row;
    return;
  }
  video_.scrollUp(1, fillAttribute_, 0, 0, kScrollRows - 1, static_cast<std::uint8_t>(width_ - 1));
  cursor_.row = kScrollRows;
  // The line entry goes back to where its answer began and to where it stood during an
  // insertion; those cells have just moved up one row.
  if (followedStart_ != nullptr && followedStart_->row >= 2) {
    --followedStart_->row;
    if (followedSaved_ != nullptr && followedSaved_->row >= 2) --followedSaved_->row;
  }
}

void TextScreen::writeScreenChar(std::uint8_t code) {
  writeScreenText(Bytes(&code, 1));
}

void TextScreen::writeScreenText(Bytes text) {
  writeCodes(text, TabCode::Expands);
}

void TextScreen::printItem(Bytes text, ItemEnd end) {
  writeScreenText(text);
  // The line end of the screen: a carriage return, the new-line step.
  if (end == ItemEnd::LineEnd) writeScreenChar(kCarriageReturn);
}

void TextScreen::endScreenLine() {
  // Straight to the screen: the current print target, whatever it is, stays selected.
  writeScreenChar(kCarriageReturn);
}

void TextScreen::beginScreenPrint() {
  printing_.beginPrint(*this);
}

void TextScreen::followScroll(ScreenPosition* start, ScreenPosition* saved) {
  followedStart_ = start;
  followedSaved_ = saved;
}

}  // namespace tarvelin

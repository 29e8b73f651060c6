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

using CodeActions = std::array<bool, 256>;

// Whether a code does something other than fill the cell at the cursor: for putScreenChar,
// and for writeScreenChar, to which a tab is blanks up to the next stop.
constexpr CodeActions kPutActions = [] {
  CodeActions table{};
  for (std::uint8_t code :
       {kBell, kLineFeed, kFormFeed, kCarriageReturn, kCursorRight, kCursorLeft}) {
    table[code] = true;
  }
  return table;
}();

constexpr CodeActions kWriteActions = [] {
  CodeActions table = kPutActions;
  table[kTab] = true;
  return table;
}();

constexpr std::array<std::uint8_t, kTabStop> kTabBlanks = [] {
  std::array<std::uint8_t, kTabStop> blanks{};
  blanks.fill(' ');
  return blanks;
}();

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
  moveCursor(position);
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
  cursorShown_ = true;
}

void TextScreen::putScreenChar(std::uint8_t code) {
  writeCodes(Bytes(&code, 1), kPutActions, ItemEnd::Stay);
}

void TextScreen::writeCodes(Bytes codes, const CodeActions& actions, ItemEnd itemEnd) {
  const std::uint8_t* next = codes.data();
  const std::uint8_t* const end = next + codes.size();
  // Each pass takes the codes up to the first with an action or to the row's end, whichever
  // comes first: they only fill cells, and go to the display as one run.
  while (next != end) {
    const std::uint8_t* const rowEnd =
        next + std::min(static_cast<std::size_t>(end - next), cellsLeftOnRow());
    const std::uint8_t* const action =
        std::find_if(next, rowEnd, [&actions](std::uint8_t code) { return actions[code]; });
    if (action != next) writeCells(Bytes(next, action));
    next = action;
    if (action != rowEnd) {
      act(*action);
      ++next;
    }
  }
  // The line end of the screen is a carriage return through writeScreenChar: the new-line
  // step.
  if (itemEnd == ItemEnd::LineEnd) newLine();
  showCursorPosition();
}

void TextScreen::showCursorPosition() {
  // The screen never reads the display's cursor back: the display learns where it is once
  // the codes are done, unless the last run already left it there.
  if (!cursorShown_) sendCursor();
}

void TextScreen::writeCells(Bytes cells) {
  cursorShown_ = false;
  // The run puts the display's cursor on each of its cells as it writes them, and leaves it
  // on the cell after the last, or on the last when that is the row's end.
  video_.writeCharRun(static_cast<std::uint8_t>(cursor_.row - 1),
                      static_cast<std::uint8_t>(cursor_.column - 1), cells, textAttribute_);
  // Every cell but the last moves the cursor along the row; after the last comes the advance
  // step, which wraps at the row's end.
  const ScreenPosition last{cursor_.row,
                            static_cast<std::uint8_t>(cursor_.column + cells.size() - 1)};
  if (last.column < width_) {
    cursor_ = {last.row, static_cast<std::uint8_t>(last.column + 1)};
    cursorShown_ = true;
  } else {
    cursor_ = last;
    newLine();
  }
}

void TextScreen::act(std::uint8_t code) {
  switch (code) {
    case kBell:
      // A tone may wait for the one before it; meanwhile the display shows where the text
      // has come to.
      showCursorPosition();
      tones_.ringBell();
      break;
    case kTab: {
      // At least one blank, and a blank in the row's last column wraps the cursor to column
      // 1, which ends the tab.
      const std::size_t toStop = kTabStop - (cursor_.column - 1) % kTabStop;
      writeCells(Bytes(kTabBlanks).first(std::min(toStop, cellsLeftOnRow())));
      break;
    }
    case kCursorLeft:
      if (cursor_.column > 1) {
        moveCursor({cursor_.row, static_cast<std::uint8_t>(cursor_.column - 1)});
      } else if (cursor_.row > 1) {
        moveCursor({static_cast<std::uint8_t>(cursor_.row - 1), width_});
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
  return std::size_t{width_} + 1 - std::min(cursor_.column, width_);
}

void TextScreen::advance() {
  if (cursor_.column + 1 > width_) {
    newLine();
  } else {
    moveCursor({cursor_.row, static_cast<std::uint8_t>(cursor_.column + 1)});
  }
}

void TextScreen::newLine() {
  if (cursor_.row < kScrollRows) {
    moveCursor({static_cast<std::uint8_t>(cursor_.row + 1), 1});
    return;
  }
  moveCursor({cursor_.row, 1});
  video_.scrollUp(1, fillAttribute_, 0, 0, kScrollRows - 1, static_cast<std::uint8_t>(width_ - 1));
  moveCursor({kScrollRows, 1});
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
  writeCodes(text, kWriteActions, ItemEnd::Stay);
}

void TextScreen::printItem(Bytes text, ItemEnd end) {
  writeCodes(text, kWriteActions, end);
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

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
constexpr std::uint8_t kHiddenCursorBit = 0x20;
constexpr std::uint8_t kTabStop = 8;

using platform::control::kBell;
using platform::control::kCarriageReturn;
using platform::control::kCursorLeft;
using platform::control::kCursorRight;
using platform::control::kFormFeed;
using platform::control::kLineFeed;
using platform::control::kTab;

// The codes that only fill the cell at the cursor and move it on; the others have an action.
constexpr std::array<bool, 256> kFillsOneCell = [] {
  std::array<bool, 256> table{};
  table.fill(true);
  for (std::uint8_t code :
       {kBell, kTab, kLineFeed, kFormFeed, kCarriageReturn, kCursorRight, kCursorLeft}) {
    table[code] = false;
  }
  return table;
}();

// How many codes from the start of `codes` only fill a cell.
std::size_t cellRun(Bytes codes) {
  const auto action = std::find_if(codes.begin(), codes.end(),
                                   [](std::uint8_t code) { return !kFillsOneCell[code]; });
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
  video_.setCursorShape(cursorStartLine_ | kHiddenCursorBit, cursorEndLine_);
}

void TextScreen::sendCursor() {
  video_.setCursorPosition(static_cast<std::uint8_t>(cursor_.row - 1),
                           static_cast<std::uint8_t>(cursor_.column - 1));
}

void TextScreen::putScreenChar(std::uint8_t code) {
  // The display's cursor is where the cell goes, so it must agree with ours first.
  sendCursor();
  applyChar(code);
  sendCursor();
}

void TextScreen::applyChar(std::uint8_t code) {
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
    default:
      video_.writeCharAttribute(code, textAttribute_);
      advance();
      break;
  }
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
  if (code != kTab) {
    putScreenChar(code);
    return;
  }
  do {
    writeScreenChar(' ');
  } while ((cursor_.column - 1) % kTabStop != 0);
}

std::size_t TextScreen::cellsBeforeRowEnd() const {
  return width_ > cursor_.column ? width_ - cursor_.column : 0;
}

void TextScreen::writeCellRun(Bytes codes) {
  video_.writeCharRun(static_cast<std::uint8_t>(cursor_.row - 1),
                      static_cast<std::uint8_t>(cursor_.column - 1), codes, textAttribute_);
  cursor_.column = static_cast<std::uint8_t>(cursor_.column + codes.size());
}

void TextScreen::writeChars(Bytes text) {
  // Character by character as writeScreenChar goes, but the cursor sent after one character
  // is already where the next one needs it, so it is sent once between the two, and a run
  // of characters that only fill cells along the row goes to the display in one call. The
  // common text, one that ends before the row's last cell and holds no code with an action,
  // is a single such run. A column past the width, which only setCursor can give, leaves
  // room for the empty text alone, as cellsBeforeRowEnd does.
  if (cursor_.column + text.size() <= width_ && cellRun(text) == text.size()) {
    if (!text.empty()) writeCellRun(text);
    return;
  }
  writeRunsAndActions(text);
}

void TextScreen::writeScreenText(Bytes text) {
  if (text.empty()) return;
  // The display's cursor is where the first cell goes, so it must agree with ours first.
  sendCursor();
  writeChars(text);
}

void TextScreen::printItem(Bytes text, ItemEnd end) {
  writeScreenText(text);
  if (end == ItemEnd::Stay) return;
  // The carriage return as putScreenChar takes it, without its choice among the actions.
  sendCursor();
  newLine();
  sendCursor();
}

void TextScreen::writeRunsAndActions(Bytes text) {
  while (!text.empty()) {
    const std::size_t run = cellRun(text.first(std::min(text.size(), cellsBeforeRowEnd())));
    if (run != 0) {
      writeCellRun(text.first(run));
      text = text.subspan(run);
      continue;
    }
    const std::uint8_t code = text.front();
    text = text.subspan(1);
    if (code != kTab) {
      applyChar(code);
      sendCursor();
      continue;
    }
    do {
      applyChar(' ');
      sendCursor();
    } while ((cursor_.column - 1) % kTabStop != 0);
  }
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

#include "console/screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/tones.h"
#include "platform/display_modes.h"
#include "runtime/byte_scan.h"
#include "runtime/unwind.h"

namespace tarvelin {

namespace {

constexpr ErrorCode kIllegalFunctionCall = 5;

constexpr std::uint8_t kInsertStartLine = 4;
constexpr std::uint8_t kHiddenCursorBit = 0x20;
constexpr std::uint8_t kTabStop = 8;

constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kCursorRight = 0x1C;
constexpr std::uint8_t kCursorLeft = 0x1D;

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

// How many codes from the start of `codes` only fill a cell. Every code with an action lies
// below 20h, so the runs of codes above it are passed over whole.
std::size_t cellRun(Bytes codes) {
  std::size_t run = 0;
  for (;;) {
    run += leadingPrintable(codes.subspan(run));
    if (run == codes.size() || !kFillsOneCell[codes[run]]) return run;
    ++run;
  }
}

// Whether no code of `codes` lies below 20h, so that each of them only fills a cell. The
// screen's texts are mostly short, and a text of four to sixteen bytes is covered whole by
// two overlapping loads of its first and last bytes, judged at once with no loop. Below four
// bytes, the first, middle and last are all of them.
bool allAboveControls(Bytes codes) {
  const std::size_t size = codes.size();
  const std::uint8_t* const at = codes.data();
  if (size > 16) return leadingPrintable(codes) == size;
#if defined(__SSE2__)
  if (size >= 4) {
    __m128i both;
    if (size >= 8) {
      both = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + size - 8)));
    } else {
      std::int32_t first;
      std::int32_t last;
      std::memcpy(&first, at, sizeof first);
      std::memcpy(&last, at + size - 4, sizeof last);
      // Blanks fill the other half, and they pass.
      both = _mm_set_epi32(0x20202020, 0x20202020, last, first);
    }
    // A byte is below 20h exactly when it minus 1Fh, saturated at 0, is 0.
    const __m128i controls =
        _mm_cmpeq_epi8(_mm_subs_epu8(both, _mm_set1_epi8(0x1F)), _mm_setzero_si128());
    return _mm_movemask_epi8(controls) == 0;
  }
#else
  if (size >= 4) return leadingPrintable(codes) == size;
#endif
  if (size == 0) return true;
  return std::min({at[0], at[size / 2], at[size - 1]}) >= 0x20;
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
    raiseError(kIllegalFunctionCall);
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

inline void TextScreen::writeChars(Bytes text) {
  // Character by character as writeScreenChar goes, but the cursor sent after one character
  // is already where the next one needs it, so it is sent once between the two, and a run
  // of characters that only fill cells along the row goes to the display in one call. The
  // common text, one that ends before the row's last cell and holds no code below 20h, is a
  // single such run. A column past the width, which only setCursor can give, leaves room
  // for the empty text alone, as cellsBeforeRowEnd does.
  if (cursor_.column + text.size() <= width_ && allAboveControls(text)) {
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

void TextScreen::printLineEnd() {
  // The carriage return as putScreenChar takes it, without its choice among the actions.
  sendCursor();
  newLine();
  sendCursor();
}

void TextScreen::printCharsThenLineEnd(Bytes text) {
  // The cursor sent after the text's last character is the one the line end sends before it
  // acts, so the line end only moves it on.
  sendCursor();
  writeChars(text);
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

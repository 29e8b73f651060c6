#include "platform/host/terminal/text_display.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvelin::host {

namespace {
constexpr std::uint8_t kMonochromeMode = 7;
constexpr std::uint8_t kBlankAttribute = 0x07;
}  // namespace

TextDisplay::TextDisplay() {
  markAllChanged();
}

void TextDisplay::setMode(std::uint8_t mode) {
  mode_ = mode;
  columns_ = columnsOfMode(mode);
  blank(0, 0, kRows - 1, kMaxColumns - 1, kBlankAttribute);
  cursorRow_ = 0;
  cursorColumn_ = 0;
  cursorStart_ = mode == kMonochromeMode ? 11 : 6;
  cursorEnd_ = mode == kMonochromeMode ? 12 : 7;
  markAllChanged();
}

void TextDisplay::setCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  if (startLine == cursorStart_ && endLine == cursorEnd_) return;
  cursorStart_ = startLine;
  cursorEnd_ = endLine;
  changes_ |= kCursorChange;
}

bool TextDisplay::setCursorPosition(std::uint8_t row, std::uint8_t column) {
  if (row == cursorRow_ && column == cursorColumn_) return false;
  cursorRow_ = row;
  cursorColumn_ = column;
  changes_ |= kCursorChange;
  return true;
}

CursorShape TextDisplay::cursorShape() const {
  // The normal shape covers the cell's last two scan lines; anything taller, as the insert
  // shape is, reads best as a block.
  const int start = cursorStart_ & 0x1F;
  return start + 1 < cursorEnd_ ? CursorShape::Block : CursorShape::Underline;
}

void TextDisplay::scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                           std::uint8_t left, std::uint8_t bottom, std::uint8_t right) {
  const int last = std::min<int>(bottom, kRows - 1);
  const int rightmost = std::min<int>(right, columns_ - 1);
  if (top > last || left > rightmost) return;
  const int height = last - top + 1;
  if (lines == 0 || lines >= height) {
    blank(top, left, last, rightmost, attribute);
    return;
  }
  for (int row = top; row <= last - lines; ++row) {
    std::copy(&cells_[row + lines][left], &cells_[row + lines][rightmost] + 1, &cells_[row][left]);
    changes_ |= rowBit(row);
  }
  blank(last - lines + 1, left, last, rightmost, attribute);
}

void TextDisplay::writeRun(std::span<const std::uint8_t> codes, std::uint8_t attribute) {
  if (codes.empty()) return;
  // The first code already moves the cursor off its cell, so the cursor counts as changed
  // without a comparison.
  std::uint32_t marks = kCursorChange;
  if (cursorRow_ < kRows && cursorColumn_ < columns_) {
    const std::size_t fits = std::min<std::size_t>(codes.size(), columns_ - cursorColumn_);
    storeCells(&cells_[cursorRow_][cursorColumn_], codes.data(), fits, attribute);
    marks |= rowBit(cursorRow_);
  }
  cursorColumn_ = static_cast<std::uint8_t>(cursorColumn_ + codes.size());
  changes_ |= marks;
}

void TextDisplay::storeCells(DisplayCell* cells, const std::uint8_t* codes, std::size_t count,
                             std::uint8_t attribute) {
  std::size_t done = 0;
#if defined(__SSE2__)
  // The codes interleaved with the attribute are the cells' bytes: eight or four cells at a
  // time. A run that is not a multiple of the group ends with a last group that overlaps the
  // one before it, and stores the same values again into the cells they share. A listing's
  // shortest runs (a line number) are four cells or more.
  static_assert(sizeof(DisplayCell) == 2);
  // Only the low eight bytes take part in the interleave, and a multiply spreads the
  // attribute over them.
  const std::uint64_t eightAttributes = attribute * 0x0101010101010101ULL;
  const __m128i attributes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&eightAttributes));
  const auto at = [&](std::size_t from) { return reinterpret_cast<__m128i*>(cells + from); };
  const auto writeEight = [&](std::size_t from) {
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes + from));
    _mm_storeu_si128(at(from), _mm_unpacklo_epi8(eight, attributes));
  };
  const auto writeFour = [&](std::size_t from) {
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, codes + from, sizeof bytes);
    // Four cells are the low eight bytes of the group.
    _mm_storel_epi64(at(from),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), attributes));
  };
  if (count >= 8) {
    for (; done + 8 < count; done += 8) writeEight(done);
    writeEight(count - 8);
    return;
  }
  if (count >= 4) {
    writeFour(0);
    writeFour(count - 4);
    return;
  }
#endif
  for (; done < count; ++done) cells[done] = DisplayCell{codes[done], attribute};
}

void TextDisplay::write(std::uint8_t code, std::uint8_t attribute) {
  if (cursorRow_ >= kRows || cursorColumn_ >= columns_) return;
  DisplayCell& target = cells_[cursorRow_][cursorColumn_];
  const DisplayCell written{code, attribute};
  if (target == written) return;
  target = written;
  changes_ |= rowBit(cursorRow_);
}

int TextDisplay::lastUsedRow() const {
  for (int row = kRows - 1; row >= 0; --row) {
    for (int column = 0; column < columns_; ++column) {
      if (!showsBlank(cells_[row][column].code)) return row;
    }
  }
  return -1;
}

bool TextDisplay::rowChanged(int row) const {
  if ((forcedRows_ & rowBit(row)) != 0) return true;
  return (changes_ & rowBit(row)) != 0 && cells_[row] != shown_[row];
}

void TextDisplay::markAllChanged() {
  changes_ = kAllChanges;
  forcedRows_ = kAllChanges;
}

void TextDisplay::clearChanges() {
  for (int row = 0; row < kRows; ++row) {
    if ((changes_ & rowBit(row)) != 0) shown_[row] = cells_[row];
  }
  changes_ = 0;
  forcedRows_ = 0;
}

void TextDisplay::blank(int top, int left, int bottom, int right, std::uint8_t attribute) {
  for (int row = top; row <= bottom; ++row) {
    std::fill(&cells_[row][left], &cells_[row][right] + 1, DisplayCell{' ', attribute});
    changes_ |= rowBit(row);
  }
}

}  // namespace tarvelin::host

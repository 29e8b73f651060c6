#include "platform/host/terminal/text_display.h"

#include <algorithm>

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
  cursorChanged_ = true;
}

void TextDisplay::setCursorPosition(std::uint8_t row, std::uint8_t column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  cursorRow_ = row;
  cursorColumn_ = column;
  cursorChanged_ = true;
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
    changedRows_.set(static_cast<std::size_t>(row));
  }
  blank(last - lines + 1, left, last, rightmost, attribute);
}

void TextDisplay::writeRun(std::span<const std::uint8_t> codes, std::uint8_t attribute) {
  if (codes.empty()) return;
  if (cursorRow_ < kRows && cursorColumn_ < columns_) {
    const std::size_t fits = std::min<std::size_t>(codes.size(), columns_ - cursorColumn_);
    DisplayCell* const cells = &cells_[cursorRow_][cursorColumn_];
    bool changed = false;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight cells at a time: the codes interleaved with the attribute are the cells' bytes,
    // compared with what the cells hold and then stored. A listing writes the same progress
    // text on every line, so most runs change nothing.
    static_assert(sizeof(DisplayCell) == 2);
    const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
    const auto writeEight = [&](std::size_t from) {
      const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes.data() + from));
      const __m128i written = _mm_unpacklo_epi8(eight, attributes);
      auto* const target = reinterpret_cast<__m128i*>(cells + from);
      const __m128i held = _mm_loadu_si128(target);
      changed = changed || _mm_movemask_epi8(_mm_cmpeq_epi8(held, written)) != 0xFFFF;
      _mm_storeu_si128(target, written);
    };
    if (fits >= 8) {
      for (; fits - i >= 8; i += 8) writeEight(i);
      // The last eight again, overlapping cells just written with the same values.
      if (i != fits) writeEight(fits - 8);
      i = fits;
    }
#endif
    for (; i < fits; ++i) {
      const DisplayCell written{codes[i], attribute};
      changed = changed || cells[i] != written;
      cells[i] = written;
    }
    if (changed) changedRows_.set(static_cast<std::size_t>(cursorRow_));
  }
  setCursorPosition(static_cast<std::uint8_t>(cursorRow_),
                    static_cast<std::uint8_t>(cursorColumn_ + codes.size()));
}

void TextDisplay::write(std::uint8_t code, std::uint8_t attribute) {
  if (cursorRow_ >= kRows || cursorColumn_ >= columns_) return;
  DisplayCell& target = cells_[cursorRow_][cursorColumn_];
  const DisplayCell written{code, attribute};
  if (target == written) return;
  target = written;
  changedRows_.set(static_cast<std::size_t>(cursorRow_));
}

int TextDisplay::lastUsedRow() const {
  for (int row = kRows - 1; row >= 0; --row) {
    for (int column = 0; column < columns_; ++column) {
      if (!showsBlank(cells_[row][column].code)) return row;
    }
  }
  return -1;
}

void TextDisplay::markAllChanged() {
  changedRows_.set();
  cursorChanged_ = true;
  layoutChanged_ = true;
}

void TextDisplay::clearChanges() {
  changedRows_.reset();
  cursorChanged_ = false;
  layoutChanged_ = false;
}

void TextDisplay::blank(int top, int left, int bottom, int right, std::uint8_t attribute) {
  for (int row = top; row <= bottom; ++row) {
    std::fill(&cells_[row][left], &cells_[row][right] + 1, DisplayCell{' ', attribute});
    changedRows_.set(static_cast<std::size_t>(row));
  }
}

}  // namespace tarvelin::host

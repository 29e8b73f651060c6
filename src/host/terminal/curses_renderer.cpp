/*
 * Draws a text display on the terminal through curses, or a notice when the window is too small
 * for it. A render either repaints all visible rows or only the changed ones, turning PC
 * attributes into curses attributes and colour pairs on the way. Rows go into curses' own buffer
 * first and reach the terminal in one update when the cursor is placed. The flags for an invalid
 * screen and a shown notice carry over between renders and decide how much the next one repaints.
 */
#include "host/terminal/curses_renderer.h"

#include <curses.h>

#include <algorithm>

#include "platform/code_page.h"
#include "host/terminal/cell_style.h"

namespace tarvelin::host {

std::string smallWindowNotice(int columnsNeeded, int columns, int rows) {
  return "Please make this window larger: it needs at least " + std::to_string(columnsNeeded) +
         " columns and " + std::to_string(kLeastRows) + " rows, and has " +
         std::to_string(columns) + " columns and " + std::to_string(rows) + " rows.";
}

void CursesRenderer::render(TextDisplay& display) {
  const bool fits = session_.columns() >= display.columns() && session_.rows() >= kLeastRows;
  if (!fits) {
    if (!showingNotice_ || invalid_ || display.layoutChanged()) drawNotice(display);
    // What changed meanwhile is drawn in full once the window is large enough again.
    display.markAllChanged();
    return;
  }
  // After a notice the whole screen is due, since its text would otherwise stay in the rows that
  // did not change.
  const bool whole = invalid_ || showingNotice_ || display.layoutChanged();
  if (whole) {
    erase();
    // Makes the next update repaint the terminal from nothing; erase() alone would still let
    // curses skip cells it believes are already right.
    if (invalid_) clearok(curscr, TRUE);
  }
  // A window with at least kLeastRows but fewer than kScreenRows rows loses the bottom ones.
  const int visibleRows = std::min(platform::kScreenRows, session_.rows());
  for (int row = 0; row < visibleRows; ++row) {
    if (whole || display.rowChanged(row)) drawRow(display, row);
  }
  placeCursor(display, visibleRows);
  invalid_ = false;
  showingNotice_ = false;
  display.clearChanges();
}

void CursesRenderer::drawNotice(const TextDisplay& display) {
  erase();
  if (invalid_) clearok(curscr, TRUE);
  const std::string notice =
      smallWindowNotice(display.columns(), session_.columns(), session_.rows());
  mvaddstr(0, 0, notice.c_str());
  if (cursorVisibility_ != 0) curs_set(0);
  cursorVisibility_ = 0;
  wnoutrefresh(stdscr);
  doupdate();
  invalid_ = false;
  showingNotice_ = true;
}

void CursesRenderer::drawRow(const TextDisplay& display, int row) {
  cchar_t cells[TextDisplay::kMaxColumns];
  const int width = std::min(display.columns(), session_.columns());
  for (int column = 0; column < width; ++column) {
    const platform::Cell& cell = display.cell(row, column);
    const CellStyle style = styleOf(cell.attribute);
    attr_t attributes = A_NORMAL;
    if (style.bright) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    // Without colours any background but black becomes reverse video, so attribute 70h still
    // stands out.
    if (!style.terminalDefault && !has_colors() && style.background != 0) attributes |= A_REVERSE;
    const wchar_t glyph[2] = {
        static_cast<wchar_t>(showsBlank(cell.code) ? U' ' : platform::kCp437[cell.code]), L'\0'};
    setcchar(&cells[column], glyph, attributes, colourPair(cell.attribute), nullptr);
  }
  mvadd_wchnstr(row, 0, cells, width);
}

short CursesRenderer::colourPair(std::uint8_t attribute) {
  const CellStyle style = styleOf(attribute);
  // Pairs run from 1 to 64, as 0 is the terminal's own colours: attribute 1Eh has foreground 3 and
  // background 4, so pair 1 + 3 + 32 = 36.
  if (style.terminalDefault || !has_colors()) return 0;
  // One pair for each foreground and background, made when first needed.
  const short pair = static_cast<short>(1 + style.foreground + 8 * style.background);
  // With 64 pairs the highest number is 63, so grey on grey (77h, pair 64) falls back to the
  // default colours.
  if (pair >= COLOR_PAIRS) return 0;
  if (!madePairs_.test(static_cast<std::size_t>(pair))) {
    init_pair(pair, style.foreground, style.background);
    madePairs_.set(static_cast<std::size_t>(pair));
  }
  return pair;
}

void CursesRenderer::placeCursor(const TextDisplay& display, int visibleRows) {
  const bool onScreen =
      display.cursorRow() < visibleRows && display.cursorColumn() < display.columns();
  const bool shown = display.cursorVisible() && onScreen;
  // A hidden cursor is put in its place all the same: screen readers, and the shell after a
  // suspend, follow the terminal's cursor. The update moves it once, at its end.
  if (onScreen) move(display.cursorRow(), display.cursorColumn());
  if (shown) {
    session_.setCursorStyle(display.cursorShape());
  } else if (cursorVisibility_ != 0) {
    // Hidden before the update, so that it is not seen travelling.
    curs_set(0);
    cursorVisibility_ = 0;
  }
  wnoutrefresh(stdscr);
  doupdate();
  // Shown only after the update, when the cursor is already in its place.
  if (shown && cursorVisibility_ != 1) {
    curs_set(1);
    cursorVisibility_ = 1;
  }
}

}  // namespace tarvelin::host

#pragma once

// Draws the text display with curses, which sends the terminal only the cells that differ from
// what it shows. The display sits at the top left; rows 1 to 24 are always visible and row 25
// where the terminal has it. A terminal narrower than the display or shorter than 24 rows
// shows a notice asking for a larger window instead.

#include <bitset>
#include <string>

#include "host/terminal/display_renderer.h"
#include "host/terminal/terminal_session.h"
#include "host/terminal/terminal_sound.h"

namespace tarvelin::host {

inline constexpr int kLeastRows = 24;

// The notice a too-small terminal shows in place of the screen.
std::string smallWindowNotice(int columnsNeeded, int columns, int rows);

class CursesRenderer final : public DisplayRenderer, public Bell {
 public:
  explicit CursesRenderer(TerminalSession& session) : session_(session) {}

  void render(TextDisplay& display) override;
  void invalidate() override {
    invalid_ = true;
    cursorVisibility_ = -1;
  }
  void ring() override { session_.ringBell(); }

 private:
  void drawNotice(const TextDisplay& display);
  void drawRow(const TextDisplay& display, int row);
  void placeCursor(const TextDisplay& display, int visibleRows);
  short colourPair(std::uint8_t attribute);

  TerminalSession& session_;
  bool invalid_ = true;
  bool showingNotice_ = false;
  int cursorVisibility_ = -1;
  std::bitset<65> madePairs_;
};

}  // namespace tarvelin::host

#pragma once

// Brings the terminal up to date with the text display. The video sends it what changed at a
// bounded rate, so this is where the terminal writes happen.

#include "host/terminal/text_display.h"

namespace tarvelin::host {

class DisplayRenderer {
 public:
  virtual ~DisplayRenderer() = default;
  // Sends the rows and the cursor state that changed, then clears the display's change marks.
  virtual void render(TextDisplay& display) = 0;
  // The terminal no longer shows what was sent (a resize, a resume): the next render sends all.
  virtual void invalidate() = 0;
};

}  // namespace tarvelin::host

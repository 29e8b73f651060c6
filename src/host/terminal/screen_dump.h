#pragma once

// Writes the text display, as plain text, to a terminal that is back in its normal mode, so
// that the program's last screen stays readable above the shell's prompt. Async-signal-safe:
// the crash path uses it too.

#include "host/terminal/text_display.h"

namespace tarvelin::host {

// The rows from the top down to the cursor's row (or the last row with text on it, if that is
// lower), each without its trailing blanks; what follows starts at column 1 of the row where
// the program left the cursor.
void writeDisplayRows(int fd, const TextDisplay& display) noexcept;

// Writes all of `bytes`, going on after interruptions; gives up silently on an error, since a
// terminal that is gone cannot be told anything.
void writeAll(int fd, const char* bytes, std::size_t length) noexcept;

}  // namespace tarvelin::host

/*
 * Turns the display's cells into UTF-8 lines in a stack buffer and sends each row through a write
 * loop that resumes after partial writes, allocating nothing itself.
 */
#include "host/terminal/screen_dump.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/code_page.h"
#include "platform/utf8.h"

namespace tarvelin::host {

void writeAll(int fd, const char* bytes, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    // A zero return also stops the loop, which would otherwise spin without progress.
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void writeDisplayRows(int fd, const TextDisplay& display) noexcept {
  // A cursor at column 0 leaves its own row uncounted: at row 5, rows 0 to 4 are written and the
  // last line end lands on row 5.
  const int cursorRows = display.cursorRow() + (display.cursorColumn() > 0 ? 1 : 0);
  const int rows = std::min(platform::kScreenRows, std::max(cursorRows, display.lastUsedRow() + 1));
  // Four bytes per glyph at most, and the line end.
  char line[TextDisplay::kMaxColumns * 4 + 2];
  for (int row = 0; row < rows; ++row) {
    int width = display.columns();
    while (width > 0 && showsBlank(display.cell(row, width - 1).code)) --width;
    std::size_t length = 0;
    for (int column = 0; column < width; ++column) {
      const std::uint8_t code = display.cell(row, column).code;
      length +=
          platform::encodeUtf8(showsBlank(code) ? U' ' : platform::kCp437[code], line + length);
    }
    line[length++] = '\r';
    line[length++] = '\n';
    writeAll(fd, line, length);
  }
}

}  // namespace tarvelin::host

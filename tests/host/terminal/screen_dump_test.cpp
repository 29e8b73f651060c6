/*
 * Checks the text that writeDisplayRows makes of a display: which rows go out, where they are cut,
 * and how code page bytes become UTF-8. Each test fills a TextDisplay with writeAt, places the
 * cursor, and compares what dumped reads back.
 */
#include "host/terminal/screen_dump.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace tarvelin::host {
namespace {

// What writeDisplayRows sends, caught in a pipe.
std::string dumped(const TextDisplay& display) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
  // Nothing reads until this returns, so the pipe must have room for the whole dump or the write
  // would block forever.
  writeDisplayRows(fds[1], display);
  ::close(fds[1]);
  std::string text;
  char chunk[4096];
  // Ends at end of file, which comes only because the write end was closed first.
  for (ssize_t got; (got = ::read(fds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, got);
  ::close(fds[0]);
  return text;
}

void writeAt(TextDisplay& display, int row, int column, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto at = static_cast<std::uint8_t>(column + static_cast<int>(i));
    // Moves the cursor along with the text, so tests place it again after their last writeAt.
    display.setCursorPosition(static_cast<std::uint8_t>(row), at);
    display.writeRun(static_cast<std::uint8_t>(row), at, bytesOf(text.substr(i, 1)), 0x07);
  }
}

TEST(ScreenDump, RowsDownToTheCursorWithoutTrailingBlanks) {
  TextDisplay display;
  display.setMode(3);
  writeAt(display, 0, 2, "Title");
  writeAt(display, 2, 0, "*Break*");
  display.setCursorPosition(3, 0);
  // The cursor is at column 0 of row 3, so that row is left out; the blank row 1 still gives its
  // line end.
  EXPECT_EQ(dumped(display), "  Title\r\n\r\n*Break*\r\n");
}

TEST(ScreenDump, TheCursorsRowIsIncludedWhenTheCursorStandsInsideIt) {
  TextDisplay display;
  display.setMode(3);
  writeAt(display, 0, 0, "report");
  display.setCursorPosition(1, 4);
  EXPECT_EQ(dumped(display), "report\r\n\r\n");
}

TEST(ScreenDump, TextBelowTheCursorIsKept) {
  TextDisplay display;
  display.setMode(3);
  writeAt(display, 4, 0, "low");
  display.setCursorPosition(1, 0);
  EXPECT_EQ(dumped(display), "\r\n\r\n\r\n\r\nlow\r\n");
}

TEST(ScreenDump, GlyphsGoOutAsUtf8AndBlankLookingCodesAsBlanks) {
  TextDisplay display;
  display.setMode(1);
  writeAt(display, 0, 0, std::string{'\x01', '\0', '\xc9', '\xcd', '\xff', 'x'});
  display.setCursorPosition(1, 0);
  // The NUL and 0xFF both become blanks, and they survive because visible glyphs follow them.
  EXPECT_EQ(dumped(display), "\xe2\x98\xba \xe2\x95\x94\xe2\x95\x90 x\r\n");
}

TEST(ScreenDump, AFullDisplayOfWideGlyphsFitsTheLineBuffer) {
  TextDisplay display;
  display.setMode(3);
  for (int row = 0; row < platform::kScreenRows; ++row) {
    writeAt(display, row, 0, std::string(80, '\xdb'));
  }
  display.setCursorPosition(24, 79);
  const std::string text = dumped(display);
  // Each 0xDB takes 3 bytes in UTF-8, so a row is 80 * 3 + 2 = 242 bytes with its line end, and
  // the 25 rows make 6050.
  EXPECT_EQ(text.size(), 25u * (80 * 3 + 2));
}

}  // namespace
}  // namespace tarvelin::host

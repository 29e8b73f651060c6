#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_rig.h"

namespace tarvelin::test {
namespace {

// The screen takes an item and the line end after it in one call; that must leave the
// screen, the display's cursor and the machine's counts exactly as the item's characters
// and then a carriage return, each written on its own.
struct LineEndCase {
  const char* name;
  std::uint8_t mode;
  ScreenPosition start;
  std::string text;
  friend void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenItemThenLineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(ScreenItemThenLineEndTest, LeavesTheScreenAsTheCharactersAndACarriageReturn) {
  const LineEndCase& c = GetParam();
  ConsoleRig joined(c.mode);
  ConsoleRig apart(c.mode);
  for (ConsoleRig* rig : {&joined, &apart}) {
    for (int r = 1; r <= 25; ++r) rig->fillRow(r, static_cast<char>('A' + r));
    rig->screen.setCursor(c.start);
  }
  joined.screen.printWithLineEnd(bytesOf(c.text));
  for (char code : c.text) apart.screen.writeScreenChar(static_cast<std::uint8_t>(code));
  apart.screen.writeScreenChar(0x0D);

  EXPECT_EQ(cellRows(joined.vm), cellRows(apart.vm));
  const ScreenPosition end = apart.screen.cursorPosition();
  EXPECT_TRUE(joined.cursorAt(end.row, end.column));
  for (platform::Call call : {platform::Call::WriteChar, platform::Call::ScrollUp}) {
    EXPECT_EQ(joined.vm.calls(call), apart.vm.calls(call));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Items, ScreenItemThenLineEndTest,
    ::testing::Values(LineEndCase{"progress line", 3, {20, 30}, "1230 "},
                      LineEndCase{"empty", 3, {20, 15}, ""},
                      LineEndCase{"empty on row 24", 3, {24, 15}, ""},
                      LineEndCase{"on row 24", 3, {24, 1}, "last"},
                      LineEndCase{"on row 25", 3, {25, 1}, "bottom"},
                      LineEndCase{"up to the cell before the last", 3, {9, 75}, "abcde"},
                      LineEndCase{"filling the row", 3, {9, 75}, "abcdef"},
                      LineEndCase{"filling row 24", 1, {24, 35}, "abcdef"},
                      LineEndCase{"with actions", 3, {3, 5}, "a\tb\rc\x1d"},
                      LineEndCase{"with a form feed",
                                  3,
                                  {12, 40},
                                  "ab\x0c"
                                  "cd"}),
    CaseName());

// Something else may have moved the display's cursor since the screen last sent it; the
// screen never reads it back, so each way of printing puts its cells at the screen's cursor
// and leaves the display's cursor on the screen's.
struct OwnCursorCase {
  const char* name;
  void (*print)(TextScreen&);
  const char* cells;  // row 5, columns 10 to 12, afterwards
  int row;
  int column;
  friend void PrintTo(const OwnCursorCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenOwnCursorTest : public ::testing::TestWithParam<OwnCursorCase> {};

TEST_P(ScreenOwnCursorTest, TheCellsGoWhereTheScreensCursorIs) {
  const OwnCursorCase& c = GetParam();
  ConsoleRig rig;
  rig.screen.setCursor({5, 10});
  rig.vm.video().setCursorPosition(0, 0);
  c.print(rig.screen);
  EXPECT_EQ(rig.cells(5, 10, 12), c.cells);
  EXPECT_EQ(rig.cells(1, 1, 3), "   ");
  EXPECT_TRUE(rig.cursorAt(c.row, c.column));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ScreenOwnCursorTest,
    ::testing::Values(
        OwnCursorCase{"text", [](TextScreen& s) { s.printChars(bytesOf("abc")); }, "abc", 5, 13},
        OwnCursorCase{"text and line end",
                      [](TextScreen& s) { s.printWithLineEnd(bytesOf("abc")); }, "abc", 6, 1},
        OwnCursorCase{"line end alone", [](TextScreen& s) { s.printLineEnd(); }, "   ", 6, 1}),
    CaseName());

}  // namespace
}  // namespace tarvelin::test

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_rig.h"

namespace tarvelin::test {
namespace {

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
        OwnCursorCase{"text", [](TextScreen& s) { s.printItem(bytesOf("abc"), ItemEnd::Stay); },
                      "abc", 5, 13},
        OwnCursorCase{"text and line end",
                      [](TextScreen& s) { s.printItem(bytesOf("abc"), ItemEnd::LineEnd); }, "abc",
                      6, 1},
        OwnCursorCase{"line end alone", [](TextScreen& s) { s.printItem({}, ItemEnd::LineEnd); },
                      "   ", 6, 1}),
    CaseName());

}  // namespace
}  // namespace tarvelin::test

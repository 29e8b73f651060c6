// Character output: cells, control codes, the wrap, the scroll of rows 1 to 24 and tabs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "case_names.h"
#include "console_rig.h"

namespace tarvelin::test {
namespace {

// These tests check how single codes and whole texts turn into cells, cursor moves, scrolls and
// tones, in 80 and in 40 columns. putScreenChar is given single codes: it acts on the six listed
// here and stores the others as cells, the tab code 0x09 included, whereas writeScreenChar and
// writeScreenText expand a tab into blanks. The screen keeps a cursor of its own and sends it to
// the display, so many checks compare the two. The later tests deliver timer ticks or errors in
// the middle of a text to see what is already written and where the display's cursor stands at
// that moment.
bool isScreenAction(int code) {
  return code == 0x07 || code == 0x0A || code == 0x0C || code == 0x0D || code == 0x1C ||
         code == 0x1D;
}

TEST(PutScreenCharTest, EveryCodeWithoutAnActionIsStoredWithAttribute07AndAdvances) {
  ConsoleRig rig;
  for (int code = 0; code <= 0xFF; ++code) {
    if (isScreenAction(code)) continue;
    SCOPED_TRACE(code);
    // The cell starts with a different attribute, so the check also proves a write when the code
    // under test is 'x' itself.
    rig.vm.setCell(5, 10, {'x', 0x70});
    rig.screen.setCursor({5, 10});
    rig.screen.putScreenChar(static_cast<std::uint8_t>(code));
    ASSERT_EQ(rig.vm.cell(5, 10), (platform::Cell{static_cast<std::uint8_t>(code), 0x07}));
    ASSERT_TRUE(rig.cursorAt(5, 11));
  }
  EXPECT_TRUE(rig.vm.toneLog().empty());
}

TEST(PutScreenCharTest, TheScreensOwnCursorDecidesWhereTheCellGoes) {
  ConsoleRig rig;
  rig.screen.setCursor({5, 10});
  // Something else moved the display's cursor; the screen never reads it back.
  rig.vm.video().setCursorPosition(0, 0);
  rig.screen.putScreenChar('A');
  EXPECT_EQ(rig.vm.cell(5, 10).code, 'A');
  EXPECT_EQ(rig.vm.cell(1, 1).code, ' ');
  EXPECT_TRUE(rig.cursorAt(5, 11));
}

struct ActionCase {
  const char* name;
  friend void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }
  // Display mode: 3 gives 80 columns and 1 gives 40, which decides where the row before ends when
  // the cursor moves left from column 1.
  std::uint8_t mode;
  std::uint8_t row;
  std::uint8_t column;
  std::uint8_t code;
  int cursorRow;
  int cursorColumn;
};

class ScreenActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ScreenActionTest, MovesTheCursorAndWritesNoCell) {
  const ActionCase c = GetParam();
  ConsoleRig rig(c.mode);
  // With x in every cell, any blank or glyph that an action wrote would make the two snapshots
  // differ.
  for (int r = 1; r <= 25; ++r) rig.fillRow(r, 'x');
  const auto before = rig.snapshot();
  rig.screen.setCursor({c.row, c.column});
  rig.screen.putScreenChar(c.code);
  EXPECT_TRUE(rig.cursorAt(c.cursorRow, c.cursorColumn));
  EXPECT_EQ(rig.snapshot(), before);
}

// Moving left at row 1, column 1 stays there, while at the start of another row it goes to the
// last column of the row above: row 5, column 1 becomes row 4, column 80, or column 40 in mode 1.
// Carriage return and line feed both go to the start of the next row.
INSTANTIATE_TEST_SUITE_P(CursorCodes, ScreenActionTest,
                         ::testing::Values(ActionCase{"LeftAtHome", 3, 1, 1, 0x1D, 1, 1},
                                           ActionCase{"LeftAtRowStart", 3, 5, 1, 0x1D, 4, 80},
                                           ActionCase{"LeftAtRowStartOf40", 1, 5, 1, 0x1D, 4, 40},
                                           ActionCase{"LeftInRow", 3, 5, 10, 0x1D, 5, 9},
                                           ActionCase{"RightInRow", 3, 5, 10, 0x1C, 5, 11},
                                           ActionCase{"RightAtRowEnd", 3, 5, 80, 0x1C, 6, 1},
                                           ActionCase{"CarriageReturn", 3, 5, 10, 0x0D, 6, 1},
                                           ActionCase{"LineFeed", 3, 5, 10, 0x0A, 6, 1},
                                           ActionCase{"Bell", 3, 5, 10, 0x07, 5, 10}),
                         CaseName());

struct WrapCase {
  const char* name;
  friend void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }
  std::uint8_t row;
  std::uint8_t column;
  std::uint8_t code;
  int cellRow;  // where the written character ends up; 0 when nothing is written
  int cellColumn;
  int cursorRow;
  int cursorColumn;
  bool scrolled;
};

class WrapAndScrollTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapAndScrollTest, ScrollsRowsOneTo24AndLeavesRow25) {
  const WrapCase c = GetParam();
  ConsoleRig rig;
  // The marks make a scroll visible: the m's on row 2 move to row 1 when rows 1 to 24 scroll, and
  // the z on row 25 must stay in either case.
  rig.fillRow(2, 'm');
  rig.fillRow(24, 'n');
  rig.vm.setCell(25, 1, {'z', 0x07});
  rig.screen.setCursor({c.row, c.column});
  rig.screen.putScreenChar(c.code);

  if (c.cellRow != 0) {
    EXPECT_EQ(rig.vm.cell(c.cellRow, c.cellColumn).code, c.code);
  }
  EXPECT_TRUE(rig.cursorAt(c.cursorRow, c.cursorColumn));
  const std::string marks(80, 'm');
  if (c.scrolled) {
    EXPECT_EQ(rig.vm.rowCodes(1), marks);
    EXPECT_EQ(rig.vm.rowText(24), "");
  } else {
    EXPECT_EQ(rig.vm.rowCodes(2), marks);
  }
  EXPECT_EQ(rig.vm.cell(25, 1).code, 'z');
}

// On row 24 the character is written first and then scrolled up with its row, so an A at row 24,
// column 80 is found on row 23. On row 25 it stays where it was written, because the scroll leaves
// that row out, and the cursor goes to the start of row 24.
INSTANTIATE_TEST_SUITE_P(
    Edges, WrapAndScrollTest,
    ::testing::Values(WrapCase{"LastColumnWraps", 10, 80, 'A', 10, 80, 11, 1, false},
                      WrapCase{"LastColumnOfRow24Scrolls", 24, 80, 'A', 23, 80, 24, 1, true},
                      WrapCase{"LastColumnOfRow25ScrollsAbove", 25, 80, 'A', 25, 80, 24, 1, true},
                      WrapCase{"BeforeTheLastColumn", 24, 79, 'A', 24, 79, 24, 80, false},
                      WrapCase{"NewLineOnRow23", 23, 5, 0x0D, 0, 0, 24, 1, false},
                      WrapCase{"NewLineOnRow24", 24, 5, 0x0D, 0, 0, 24, 1, true},
                      WrapCase{"LineFeedOnRow25", 25, 5, 0x0A, 0, 0, 24, 1, true},
                      WrapCase{"RightAtTheEndOfRow24", 24, 80, 0x1C, 0, 0, 24, 1, true}),
    CaseName());

// Codes 0x08, 0x0B, 0x1E and 0x1F do not move the cursor in a text but take a cell like a letter.
// The eight characters therefore fill columns 1 to 8 and leave the cursor at 9.
TEST(ScreenTextTest, BackspaceVerticalTabAndArrowsShowTheirGlyphs) {
  ConsoleRig rig;
  rig.screen.setCursor({3, 1});
  rig.screen.writeScreenText(
      "a\x08"
      "b\x0B"
      "c\x1E\x1F"
      "d");
  EXPECT_EQ(rig.vm.rowText(3),
            "a\x08"
            "b\x0B"
            "c\x1E\x1F"
            "d");
  EXPECT_TRUE(rig.cursorAt(3, 9));
}

TEST(ScreenTextTest, CarriageReturnAndLineFeedEachStartANewLine) {
  ConsoleRig rig;
  rig.fillRow(6, 'k');
  rig.screen.setCursor({3, 4});
  // Carriage return and line feed are not joined into one line end: after the c, the first goes to
  // row 6 and the second to row 7. Row 6 keeps its k's, which shows that ending a line does not
  // clear the row it moves to.
  rig.screen.writeScreenText("a\rb\nc\r\nd");
  EXPECT_EQ(rig.vm.rowText(3), "   a");
  EXPECT_EQ(rig.vm.rowText(4), "b");
  EXPECT_EQ(rig.vm.rowText(5), "c");
  EXPECT_EQ(rig.vm.rowCodes(6), std::string(80, 'k'));
  EXPECT_EQ(rig.vm.rowText(7), "d");
  EXPECT_TRUE(rig.cursorAt(7, 2));
}

TEST(ScreenTextTest, FormFeedClearsAndTheRestGoesOnAtTheTop) {
  ConsoleRig rig;
  rig.fillRow(3, 'x');
  rig.screen.setCursor({10, 10});
  rig.screen.writeScreenText("xy\x0Cz");
  EXPECT_EQ(rig.vm.rowText(1), "z");
  // The clear includes row 25, which scrolling leaves alone.
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(rig.vm.rowText(r), "") << r;
  EXPECT_TRUE(rig.cursorAt(1, 2));
}

TEST(ScreenTextTest, TextIsNotFittedAndWrapsAtTheRightEdge) {
  ConsoleRig rig;
  rig.screen.setCursor({5, 75});
  rig.screen.writeScreenText("0123456789");
  EXPECT_EQ(rig.cells(5, 75, 80), "012345");
  EXPECT_EQ(rig.vm.rowText(6), "6789");
  EXPECT_TRUE(rig.cursorAt(6, 5));
}

TEST(ScreenTextTest, BellInTextRingsAndTakesNoCell) {
  ConsoleRig rig;
  rig.screen.setCursor({2, 1});
  rig.screen.writeScreenText(
      "a\x07"
      "b");
  EXPECT_EQ(rig.vm.rowText(2), "ab");
  EXPECT_EQ(rig.vm.toneFrequencies(), (std::vector<unsigned>{800}));
}

struct TabCase {
  std::uint8_t mode;
  std::uint8_t column;
  // Counts the cells blanked on rows 5 and 6 together.
  int blanks;
  int cursorRow;
  int cursorColumn;
  friend void PrintTo(const TabCase& c, std::ostream* os) {
    *os << "mode " << int{c.mode} << " column " << int{c.column};
  }
};

class ScreenTabTest : public ::testing::TestWithParam<TabCase> {};

// Stops are at columns 9, 17 and so on, and the row end also ends a tab. From column 8 one blank
// reaches 9, from 9 eight reach 17, and from 79 two fill the row and the cursor wraps to row 6,
// column 1.
TEST_P(ScreenTabTest, WritesBlanksToTheNextStopOfNinePlusEight) {
  const TabCase c = GetParam();
  ConsoleRig rig(c.mode);
  rig.fillRow(5, 'x');
  rig.fillRow(6, 'x');
  rig.screen.setCursor({5, c.column});
  // This has to be writeScreenChar: putScreenChar would store code 0x09 as a single cell.
  rig.screen.writeScreenChar(0x09);
  // Joining the two rows lets blanks that spill past the row end be counted too. The first blank
  // must then be at offset column - 1.
  const std::string both = rig.vm.rowCodes(5) + rig.vm.rowCodes(6);
  EXPECT_EQ(static_cast<int>(std::count(both.begin(), both.end(), ' ')), c.blanks);
  EXPECT_EQ(both.find(' '), std::size_t{c.column} - 1);
  EXPECT_TRUE(rig.cursorAt(c.cursorRow, c.cursorColumn));
}

INSTANTIATE_TEST_SUITE_P(Stops, ScreenTabTest,
                         ::testing::Values(TabCase{3, 1, 8, 5, 9}, TabCase{3, 8, 1, 5, 9},
                                           TabCase{3, 9, 8, 5, 17}, TabCase{3, 79, 2, 6, 1},
                                           TabCase{3, 80, 1, 6, 1}, TabCase{1, 33, 8, 6, 1},
                                           TabCase{1, 40, 1, 6, 1}),
                         [](const ::testing::TestParamInfo<TabCase>& test) {
                           return test_names::numbered("Mode", int{test.param.mode}) +
                                  test_names::numbered("Column", int{test.param.column});
                         });

struct FollowCase {
  std::uint8_t startRow;
  std::uint8_t savedRow;
  std::uint8_t startAfter;
  std::uint8_t savedAfter;
  friend void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << "start row " << int{c.startRow} << " saved row " << int{c.savedRow};
  }
};

class FollowScrollTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowScrollTest, PositionsOnRowTwoOrBelowMoveUpWithEachScroll) {
  const FollowCase c = GetParam();
  ConsoleRig rig;
  ScreenPosition start{c.startRow, 7};
  ScreenPosition saved{c.savedRow, 9};
  // The screen is given the addresses and changes the positions in place, so both must stay alive
  // until it is told to stop following them.
  rig.screen.followScroll(&start, &saved);
  rig.screen.setCursor({10, 1});
  rig.screen.putScreenChar(0x0D);  // no scroll, nothing moves
  EXPECT_EQ(start, (ScreenPosition{c.startRow, 7}));
  rig.screen.setCursor({24, 1});
  rig.screen.putScreenChar(0x0D);
  EXPECT_EQ(start, (ScreenPosition{c.startAfter, 7}));
  EXPECT_EQ(saved, (ScreenPosition{c.savedAfter, 9}));

  rig.screen.followScroll(nullptr, nullptr);
  // The scroll left the cursor on row 24, so this carriage return scrolls again. The start stays
  // where it was because following was switched off just before.
  rig.screen.putScreenChar(0x0D);
  EXPECT_EQ(start, (ScreenPosition{c.startAfter, 7}));
}

// The row of the start decides for both positions: with the start on row 1 neither moves, even
// though the saved one is on row 3. A start on row 25 moves up to 24, although the scroll does not
// touch that row's cells.
INSTANTIATE_TEST_SUITE_P(Rows, FollowScrollTest,
                         ::testing::Values(FollowCase{24, 24, 23, 23}, FollowCase{2, 5, 1, 4},
                                           FollowCase{1, 3, 1, 3}, FollowCase{25, 24, 24, 23}),
                         [](const ::testing::TestParamInfo<FollowCase>& test) {
                           return test_names::numbered("Start", int{test.param.startRow}) +
                                  test_names::numbered("Saved", int{test.param.savedRow});
                         });

// A text as the screen writes it: the cells it fills, where they fall, and where the cursor
// ends; every row starts out full of dots, so blanks show.
struct CellsAt {
  int row;
  int column;
  std::string cells;
};

struct TextCase {
  const char* name;
  std::uint8_t mode;
  ScreenPosition start;
  std::string text;
  std::vector<CellsAt> expected;
  int cursorRow;
  int cursorColumn;
  // Left empty by default, so a case that rings no bell can omit it and still have the silence
  // checked.
  std::vector<unsigned> tones = {};
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenTextCellsTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ScreenTextCellsTest, FillsItsCellsAndLeavesTheCursorAfterThem) {
  const TextCase& c = GetParam();
  ConsoleRig rig(c.mode);
  for (int r = 1; r <= kScreenRows; ++r) rig.fillRow(r, '.');
  rig.screen.setCursor(c.start);
  rig.screen.writeScreenText(c.text);
  for (const CellsAt& at : c.expected) {
    // The last column is inclusive, hence the - 1. Many expected strings include a dot on either
    // side of the text, which shows that the neighbouring cells were not touched.
    EXPECT_EQ(rig.cells(at.row, at.column, at.column + static_cast<int>(at.cells.size()) - 1),
              at.cells)
        << "row " << at.row << " from column " << at.column;
  }
  EXPECT_TRUE(rig.cursorAt(c.cursorRow, c.cursorColumn));
  EXPECT_EQ(rig.vm.toneFrequencies(), c.tones);
  // Goes over the whole screen and not just the written cells, so the blank row that a scroll
  // brings in must also have attribute 07.
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int column = 1; column <= rig.vm.columns(); ++column) {
      ASSERT_EQ(rig.vm.cell(r, column).attribute, 0x07) << r << "," << column;
    }
  }
}

// In ActionsBetweenRuns "ab" fills columns 3 and 4, the tab blanks 5 to 8, and "cdef" follows from
// 9, the bell between taking no cell. On row 4 the i is written, 0x1D steps back so that j
// replaces it, and 0x1C skips column 2 without writing there, so k lands on 3 and the row reads
// "j.k.".
INSTANTIATE_TEST_SUITE_P(
    Texts, ScreenTextCellsTest,
    ::testing::Values(
        TextCase{"ProgressLine",
                 3,
                 {20, 15},
                 "Printing line #1230 ",
                 {{20, 14, ".Printing line #1230 ."}},
                 20,
                 35},
        TextCase{"UpToTheCellBeforeTheLast",
                 3,
                 {5, 70},
                 "0123456789",
                 {{5, 69, ".0123456789."}, {6, 1, "."}},
                 5,
                 80},
        TextCase{"OntoTheLastCell",
                 3,
                 {5, 70},
                 "0123456789A",
                 {{5, 69, ".0123456789A"}, {6, 1, "."}},
                 6,
                 1},
        TextCase{"AcrossTheRowEnd",
                 3,
                 {5, 70},
                 "0123456789ABCDEF",
                 {{5, 69, ".0123456789A"}, {6, 1, "BCDEF."}},
                 6,
                 6},
        TextCase{"FromTheLastCell", 3, {5, 80}, "xyz", {{5, 79, ".x"}, {6, 1, "yz."}}, 6, 3},
        TextCase{"OntoTheLastCellOf40", 1, {5, 38}, "xyz", {{5, 37, ".xyz"}, {6, 1, "."}}, 6, 1},
        TextCase{"SeveralRowsOf40",
                 1,
                 {3, 1},
                 std::string(100, 'w'),
                 {{3, 1, std::string(40, 'w')},
                  {4, 1, std::string(40, 'w')},
                  {5, 1, std::string(20, 'w') + "."}},
                 5,
                 21},
        TextCase{"ScrollsAtTheEndOfRow24",
                 3,
                 {24, 75},
                 "abcdefghij",
                 {{23, 74, ".abcdef"}, {24, 1, "ghij" + std::string(76, ' ')}, {25, 1, "...."}},
                 24,
                 5},
        TextCase{"ActionsBetweenRuns",
                 3,
                 {2, 3},
                 "ab\tcd\x07"
                 "ef\rgh\ni\x1dj\x1ck",
                 {{2, 1, "..ab    cdef."}, {3, 1, "gh."}, {4, 1, "j.k."}},
                 4,
                 4,
                 {800}},
        TextCase{"TabToTheRowEnd", 3, {7, 78}, "a\tb", {{7, 77, ".a  "}, {8, 1, "b."}}, 8, 2},
        TextCase{"TabAfterAWrap",
                 1,
                 {9, 40},
                 "a\tb",
                 {{9, 39, ".a"}, {10, 1, std::string(8, ' ') + "b."}},
                 10,
                 10},
        TextCase{"FormFeedInTheMiddle",
                 3,
                 {10, 10},
                 "xy\x0c"
                 "z",
                 {{1, 1, "z "}, {10, 1, std::string(80, ' ')}},
                 1,
                 2},
        TextCase{"CursorLeftBackOverARun",
                 3,
                 {6, 79},
                 "ab\x1d\x1d"
                 "c",
                 {{6, 78, ".cb"}, {7, 1, "."}},
                 6,
                 80}),
    CaseName());

// What a failed operation had done before the failure stays done: an event at a cell in the
// middle of a text finds the cells before it written and the display's cursor on it.
TEST(ScreenTextEvents, AnEventAtACellFindsTheCellsBeforeItWrittenAndTheCursorOnIt) {
  ConsoleRig rig;
  rig.screen.setCursor({4, 10});
  // The third cell is the 'c' at column 12. The event comes before that cell is written, so two
  // letters are on the screen and the display's cursor is already at 10 + 2.
  rig.vm.deliverAt(platform::Call::WriteChar, 3, platform::Event::DivideError);
  try {
    rig.screen.writeScreenText("abcdef");
    // Reached when no error was thrown; without it the test would go on to the cell checks with
    // the wrong explanation of the failure.
    FAIL() << "the divide error did not abandon the text";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, 11);
  }
  EXPECT_EQ(rig.cells(4, 10, 15), "ab    ");
  EXPECT_EQ(rig.vm.cursorRow(), 4);
  EXPECT_EQ(rig.vm.cursorColumn(), 12);
}

// Every cell is a call of the display's of its own: an event that does not abandon the text
// comes between two cells, and the text goes on after it.
TEST(ScreenTextEvents, TicksAtCellsComeBetweenThemAndTheTextGoesOn) {
  ConsoleRig rig;
  rig.screen.setCursor({4, 10});
  std::vector<std::string> seen;
  std::vector<int> cursorColumns;
  rig.frame.onTick = [&] {
    seen.push_back(rig.cells(4, 10, 15));
    cursorColumns.push_back(rig.vm.cursorColumn());
  };
  // The calls are compared as a difference, so that output made while setting up the rig does not
  // count. Six letters must give exactly six calls.
  const std::size_t before = rig.vm.calls(platform::Call::WriteChar);
  // Asked for in reverse on purpose or not, the deliveries follow the call numbers: the tick at
  // call 2 sees just the 'a' with the cursor at 11, and the one at call 4 sees "abc" with the
  // cursor at 13.
  rig.vm.deliverAt(platform::Call::WriteChar, 4, platform::Event::TimerTick);
  rig.vm.deliverAt(platform::Call::WriteChar, 2, platform::Event::TimerTick);
  rig.screen.writeScreenText("abcdef");
  EXPECT_EQ(seen, (std::vector<std::string>{"a     ", "abc   "}));
  EXPECT_EQ(cursorColumns, (std::vector<int>{11, 13}));
  EXPECT_EQ(rig.cells(4, 10, 15), "abcdef");
  EXPECT_EQ(rig.vm.calls(platform::Call::WriteChar) - before, 6u);
  EXPECT_TRUE(rig.cursorAt(4, 16));
}

// A failed run leaves the display's cursor on the cell it stopped at, which the screen
// cannot know: the next output puts it back on the screen's cursor even when that output
// moves nothing.
TEST(ScreenTextEvents, AfterAFailedRunTheNextOutputPutsTheDisplaysCursorBack) {
  ConsoleRig rig;
  rig.screen.setCursor({4, 10});
  rig.vm.deliverAt(platform::Call::WriteChar, 3, platform::Event::DivideError);
  EXPECT_THROW(rig.screen.writeScreenText("abcdef"), RuntimeError);
  ASSERT_EQ(rig.vm.cursorColumn(), 12);
  // Taken from the screen rather than written as a number, because the point is that the two
  // cursors agree again, whatever position the screen holds after the failure.
  const ScreenPosition after = rig.screen.cursorPosition();
  // A bell writes no cell and moves nothing, so the display's cursor can come back only if the
  // screen sends its position again.
  rig.screen.putScreenChar(0x07);
  EXPECT_TRUE(rig.cursorAt(after.row, after.column));
}

// A bell may have to wait for the tone before it; while it waits, the display's cursor stands
// where the text has come to, not where the text began or where its last run ended.
struct BellWaitCase {
  const char* name;
  ScreenPosition start;
  std::string text;  // ends with the bell
  int row;
  int column;
  friend void PrintTo(const BellWaitCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenBellWaitTest : public ::testing::TestWithParam<BellWaitCase> {};

TEST_P(ScreenBellWaitTest, TheDisplaysCursorStandsWhereTheTextHasComeTo) {
  const BellWaitCase& c = GetParam();
  ConsoleRig rig;
  // This first bell is still sounding when the text reaches its own, which makes the second one
  // wait; the ticks that pass meanwhile record the cursor.
  rig.tones.ringBell();
  rig.screen.setCursor(c.start);
  std::vector<std::pair<int, int>> seen;
  rig.frame.onTick = [&] { seen.emplace_back(rig.vm.cursorRow(), rig.vm.cursorColumn()); };
  rig.screen.writeScreenText(c.text);
  // Without this check the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(seen.empty()) << "the second bell did not wait";
  for (const auto& [row, column] : seen) {
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
  }
  EXPECT_TRUE(rig.cursorAt(c.row, c.column));
}

// The expected place is the one reached just before the bell. From column 10, "ab" leads to 12 and
// a step left to 11, while a tab goes on to the stop at 17. A character on the last cell of row 24
// scrolls, and the wait is then at the start of row 24.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScreenBellWaitTest,
    ::testing::Values(BellWaitCase{"AfterCells", {5, 10}, "ab\x07", 5, 12},
                      BellWaitCase{"AfterALineEnd", {5, 10}, "ab\r\x07", 6, 1},
                      BellWaitCase{"AfterCursorLeft", {5, 10}, "ab\x1d\x07", 5, 11},
                      BellWaitCase{"AfterTheRowsLastCell", {5, 79}, "ab\x07", 6, 1},
                      BellWaitCase{"AfterAScroll", {24, 80}, "a\x07", 24, 1},
                      BellWaitCase{"AfterATab", {5, 10}, "\t\x07", 5, 17}),
    CaseName());

// Something else may have moved the display's cursor since the screen last sent it; the
// screen never reads it back, so every way of printing puts its cells at the screen's
// cursor and leaves the display's cursor on the screen's.
struct OwnCursorCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*print)(Printing&);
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
  rig.screen.beginScreenPrint();
  // Moves the display's cursor after printing has been turned to the screen, so that nothing but
  // the print itself can put it right. The display counts from 0, so this is row 1, column 1,
  // where the check below looks for stray cells.
  rig.vm.video().setCursorPosition(0, 0);
  c.print(rig.printing);
  EXPECT_EQ(rig.cells(5, 10, 12), c.cells);
  EXPECT_EQ(rig.cells(1, 1, 3), "   ");
  EXPECT_TRUE(rig.cursorAt(c.row, c.column));
}

// The number 7 prints as three cells, with a blank before and after the digit, so the cursor ends
// at column 13 just as it does after "abc". The line end alone writes no visible cell and must
// still bring the display's cursor to row 6, column 1.
INSTANTIATE_TEST_SUITE_P(
    Ways, ScreenOwnCursorTest,
    ::testing::Values(
        OwnCursorCase{"Text", [](Printing& p) { p.printText(bytesOf("abc"), ItemEnd::Stay); },
                      "abc", 5, 13},
        OwnCursorCase{"TextAndLineEnd",
                      [](Printing& p) { p.printText(bytesOf("abc"), ItemEnd::LineEnd); }, "abc", 6,
                      1},
        OwnCursorCase{"Number", [](Printing& p) { p.printNumber(7, ItemEnd::Stay); }, " 7 ", 5, 13},
        OwnCursorCase{"LineEndAlone", [](Printing& p) { p.endLine(); }, "   ", 6, 1}),
    CaseName());

}  // namespace
}  // namespace tarvelin::test

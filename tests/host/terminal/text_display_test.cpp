/*
 * Checks the in-memory text screen: what modes, runs, scrolls and cursor calls leave in its cells,
 * and which rows then count as changed. Changes are measured from the last clearChanges, so most
 * tests set up a screen, clear the changes, act, and then ask rowChanged, cursorChanged or
 * anyChange. The fixture does the first two steps with a different text on each row. The last test
 * checks separately how an attribute byte becomes a terminal style.
 */
#include "host/terminal/text_display.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/cell_style.h"

namespace tarvelin::host {
namespace {

// The codes of a row, trailing blanks removed.
std::string rowText(const TextDisplay& display, int row) {
  std::string text;
  for (int column = 0; column < display.columns(); ++column) {
    text += static_cast<char>(display.cell(row, column).code);
  }
  // On a blank row find_last_not_of returns npos, and adding 1 wraps that to 0, so the result is
  // an empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void writeAt(TextDisplay& display, int row, int column, std::string_view text,
             std::uint8_t attribute = 0x07) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t code = static_cast<std::uint8_t>(text[i]);
    // Each character goes out as a run of its own at an explicit place, with no cursor move before
    // it; writeRunAt below moves the cursor first and sends the text as one run.
    display.writeRun(static_cast<std::uint8_t>(row),
                     static_cast<std::uint8_t>(column + static_cast<int>(i)), Bytes(&code, 1),
                     attribute);
  }
}

class TextDisplayTest : public testing::Test {
 protected:
  TextDisplayTest() {
    display.setMode(3);
    for (int row = 0; row < platform::kScreenRows; ++row) {
      // The row number in the text lets the scroll tests tell which row ended up where.
      writeAt(display, row, 0, "row" + std::to_string(row));
    }
    // Without this the mode change and the writes above would still count, and no test could
    // expect an unchanged row.
    display.clearChanges();
  }
  TextDisplay display;
};

TEST(TextDisplayModes, WidthFollowsTheMode) {
  TextDisplay display;
  for (std::uint8_t mode : {0, 1, 4, 5}) {
    display.setMode(mode);
    // The mode is cast to int because a uint8_t would be printed as a character in a failure
    // message.
    EXPECT_EQ(display.columns(), 40) << int(mode);
  }
  for (std::uint8_t mode : {2, 3, 6, 7}) {
    display.setMode(mode);
    EXPECT_EQ(display.columns(), 80) << int(mode);
  }
}

TEST_F(TextDisplayTest, SettingAModeBlanksTheDisplayAndSendsTheCursorHome) {
  display.setCursorPosition(5, 5);
  // 0x26 has bit 5 set, which hides the cursor, so finding it visible afterwards shows that
  // setMode resets the shape as well as the position.
  display.setCursorShape(0x26, 7);
  display.setMode(1);
  EXPECT_EQ(display.lastUsedRow(), -1);
  EXPECT_EQ(display.cursorRow(), 0);
  EXPECT_EQ(display.cursorColumn(), 0);
  EXPECT_TRUE(display.cursorVisible());
  EXPECT_TRUE(display.layoutChanged());
}

// A single cell is a run of one: the cursor goes on to the next cell, as after any run.
TEST_F(TextDisplayTest, OneCellGoesAtItsPlaceAndTheCursorToTheNext) {
  display.setCursorPosition(3, 10);
  display.writeRun(3, 10, bytesOf("A"), 0x07);
  EXPECT_EQ(display.cell(3, 10).code, 'A');
  EXPECT_EQ(display.cursorColumn(), 11);
  EXPECT_TRUE(display.rowChanged(3));
  EXPECT_FALSE(display.rowChanged(4));
}

TEST_F(TextDisplayTest, WriteOffTheDisplayChangesNothing) {
  display.setMode(1);
  display.clearChanges();
  // At 40 columns the last column is 39, so column 40 is the first one off the row; likewise row
  // 25 is the first below the rows 0 to 24.
  display.setCursorPosition(3, 40);
  display.writeRun(3, 40, bytesOf("A"), 0x07);
  display.setCursorPosition(25, 0);
  display.writeRun(25, 0, bytesOf("A"), 0x07);
  for (int row = 0; row < platform::kScreenRows; ++row) EXPECT_FALSE(display.rowChanged(row));
}

TEST_F(TextDisplayTest, RewritingTheSameCellIsNoChange) {
  display.setCursorPosition(2, 0);
  display.writeRun(2, 0, bytesOf("r"), 0x07);
  EXPECT_FALSE(display.rowChanged(2));
}

// A row counts as changed by what it holds against what the terminal was last brought up to
// date with, however it was written in between.
void writeRunAt(TextDisplay& display, int row, int column, std::string_view text,
                std::uint8_t attribute = 0x07) {
  display.setCursorPosition(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
  display.writeRun(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column), bytesOf(text),
                   attribute);
}

TEST_F(TextDisplayTest, ARunOfWhatTheRowHoldsIsNoChangeButTheCursorMoved) {
  writeRunAt(display, 2, 0, "row2");
  EXPECT_FALSE(display.rowChanged(2));
  // The cells match, but the cursor now stands at row 2, column 4, and that alone is enough for
  // anyChange.
  EXPECT_TRUE(display.cursorChanged());
  EXPECT_TRUE(display.anyChange());
}

TEST_F(TextDisplayTest, ARowWrittenAndWrittenBackIsNoChange) {
  writeRunAt(display, 4, 0, "XXXXXXXXXX");
  EXPECT_TRUE(display.rowChanged(4));
  // The six blanks cover the rest of the ten X cells. The row matches again only because a blank
  // left by setMode is a space with attribute 0x07, the same as these.
  writeRunAt(display, 4, 0, "row4      ");
  EXPECT_FALSE(display.rowChanged(4));
}

TEST_F(TextDisplayTest, AChangeIsMeasuredFromTheLastClear) {
  writeRunAt(display, 7, 3, "abcd");
  display.clearChanges();
  EXPECT_FALSE(display.rowChanged(7));
  writeRunAt(display, 7, 3, "abcd");
  EXPECT_FALSE(display.rowChanged(7));
  // Only the attribute differs.
  writeRunAt(display, 7, 3, "abcd", 0x70);
  EXPECT_TRUE(display.rowChanged(7));
  EXPECT_FALSE(display.rowChanged(6));
  EXPECT_FALSE(display.rowChanged(8));
}

// A run moves the cursor after its last cell, but not off the row; a run that leaves its
// cells as they were changes no row: with the cursor already there, nothing is to go out.
TEST_F(TextDisplayTest, ARunLeavesTheCursorAfterItsLastCellOnTheRow) {
  writeRunAt(display, 9, 10, "abc");
  EXPECT_EQ(display.cursorRow(), 9);
  EXPECT_EQ(display.cursorColumn(), 13);
  // Columns 77 to 79 are filled, so the next cell would be column 80; the cursor stays at 79
  // instead.
  writeRunAt(display, 9, 77, "xyz");
  EXPECT_EQ(display.cursorColumn(), 79);
  EXPECT_EQ(rowText(display, 9), "row9      abc" + std::string(64, ' ') + "xyz");
}

TEST_F(TextDisplayTest, ARunOfWhatItsCellsHoldWithTheCursorAfterItChangesNoRow) {
  // This is where a run of four from column 0 leaves the cursor, so the writes below do not move
  // it.
  display.setCursorPosition(5, 4);
  display.clearChanges();
  display.writeRun(5, 0, bytesOf("row5"), 0x07);
  EXPECT_FALSE(display.rowChanged(5));
  EXPECT_FALSE(display.cursorChanged());
  display.writeRun(5, 0, bytesOf("row5"), 0x70);
  EXPECT_TRUE(display.anyChange());
  EXPECT_TRUE(display.rowChanged(5));
  EXPECT_FALSE(display.cursorChanged());
}

TEST_F(TextDisplayTest, ARunPastTheRowEndWritesOnlyTheCellsOnTheRow) {
  display.setMode(1);
  display.clearChanges();
  // Only five of the ten codes fit in columns 35 to 39; the rest are dropped and do not wrap onto
  // row 7.
  writeRunAt(display, 6, 35, "0123456789");
  EXPECT_EQ(rowText(display, 6), std::string(35, ' ') + "01234");
  EXPECT_EQ(rowText(display, 7), "");
  EXPECT_TRUE(display.rowChanged(6));
  EXPECT_FALSE(display.rowChanged(7));
}

TEST_F(TextDisplayTest, MarkingAllChangedCountsEveryRowWhateverItHolds) {
  // No cell differs from the last clear here, so the mark has to override the comparison, and
  // clearChanges has to remove the mark too.
  display.markAllChanged();
  for (int row = 0; row < platform::kScreenRows; ++row) EXPECT_TRUE(display.rowChanged(row)) << row;
  display.clearChanges();
  for (int row = 0; row < platform::kScreenRows; ++row)
    EXPECT_FALSE(display.rowChanged(row)) << row;
}

TEST_F(TextDisplayTest, ScrollByOneMovesRowsUpAndBlanksTheBottomOfTheWindow) {
  // The window ends at row 23, so row 24 neither moves nor supplies text for the row above it,
  // which becomes blank.
  display.scrollUp(1, 0x07, 0, 0, 23, 79);
  EXPECT_EQ(rowText(display, 0), "row1");
  EXPECT_EQ(rowText(display, 22), "row23");
  EXPECT_EQ(rowText(display, 23), "");
  EXPECT_EQ(rowText(display, 24), "row24");
  EXPECT_TRUE(display.rowChanged(23));
  EXPECT_FALSE(display.rowChanged(24));
}

TEST_F(TextDisplayTest, ScrollOfZeroLinesBlanksTheWindowWithTheAttribute) {
  display.scrollUp(0, 0x1F, 0, 0, 24, 79);
  EXPECT_EQ(display.lastUsedRow(), -1);
  EXPECT_EQ(display.cell(24, 79), (platform::Cell{' ', 0x1F}));
}

TEST_F(TextDisplayTest, ScrollStaysInsideItsColumns) {
  writeAt(display, 1, 10, "abc");
  // The window is columns 10 and 11 of rows 0 and 1: "ab" moves up to row 0, while "c" in column
  // 12 stays on row 1.
  display.scrollUp(1, 0x07, 0, 10, 1, 11);
  EXPECT_EQ(rowText(display, 0), "row0      ab");
  EXPECT_EQ(rowText(display, 1), "row1        c");
}

TEST_F(TextDisplayTest, ScrollBeyondTheBottomIsClippedToTheDisplay) {
  // Bottom and right edges of 200 act as row 24 and column 79.
  display.scrollUp(1, 0x07, 20, 0, 200, 200);
  EXPECT_EQ(rowText(display, 20), "row21");
  EXPECT_EQ(rowText(display, 23), "row24");
  EXPECT_EQ(rowText(display, 24), "");
}

TEST_F(TextDisplayTest, CursorShapeNormalIsAnUnderlineTallerIsABlockBit5Hides) {
  // Shapes two lines high, 6 to 7 and 11 to 12, give an underline, while 4 to 7 and 4 to 12 give a
  // block.
  display.setCursorShape(6, 7);
  EXPECT_EQ(display.cursorShape(), CursorShape::Underline);
  display.setCursorShape(4, 7);
  EXPECT_EQ(display.cursorShape(), CursorShape::Block);
  display.setCursorShape(11, 12);
  EXPECT_EQ(display.cursorShape(), CursorShape::Underline);
  display.setCursorShape(4, 12);
  EXPECT_EQ(display.cursorShape(), CursorShape::Block);
  EXPECT_TRUE(display.cursorVisible());
  display.setCursorShape(0x26, 7);
  EXPECT_FALSE(display.cursorVisible());
  EXPECT_TRUE(display.cursorChanged());
}

TEST_F(TextDisplayTest, LastUsedRowIgnoresBlankLookingCodes) {
  display.scrollUp(0, 0x07, 0, 0, 24, 79);
  writeAt(display, 7, 3, "x");
  // The string is built from a list of characters so that the leading NUL is kept; a conversion
  // from a literal would stop at it.
  writeAt(display, 9, 3, std::string{'\0', ' ', '\xff'});
  EXPECT_EQ(display.lastUsedRow(), 7);
}

struct StyleCase {
  std::uint8_t attribute;
  CellStyle style;
};

TEST(CellStyle, AttributeBitsBecomeTerminalColours) {
  // Bits 0 to 2 are the text colour, bit 3 bright, bits 4 to 6 the background and bit 7 blinking.
  // Red and blue swap numbers on the way: 0x8C has text colour 4, which becomes 1, and 0x1F has
  // background 1, which becomes 4.
  const StyleCase cases[] = {
      {0x07, CellStyle{}},
      {0x1F, CellStyle{false, 7, 4, true, false}},   // bright white on blue
      {0x70, CellStyle{false, 0, 7, false, false}},  // black on grey
      {0x8C, CellStyle{false, 1, 0, true, true}},    // blinking bright red on black
      {0x0E, CellStyle{false, 3, 0, true, false}},   // yellow: bright brown
  };
  for (const StyleCase& c : cases) EXPECT_EQ(styleOf(c.attribute), c.style) << int(c.attribute);
}

}  // namespace
}  // namespace tarvelin::host

/*
 * Checks that writing a text in runs has the same effect as writing its characters singly, and
 * that the virtual machine's run call itself is exact. The comparison tests start two rigs alike,
 * send the text through writeScreenText on one and through writeScreenChar on the other, and take
 * the second as the expected result for cells and cursor. Another test breaks into a run with a
 * divide error to see how far it got. The last ones call writeCharRun on a bare machine, after
 * placing the cursor on the run's first cell as that call demands. Video calls there count rows
 * and columns from 0, while the machine's queries count from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "console_rig.h"

namespace tarvelin::test {
namespace {

// A text written in one go must leave the screen exactly as the same characters written one
// at a time, wherever it starts and whatever it holds; runs of plain cells are where the two
// ways part.
struct TextCase {
  const char* name;
  std::uint8_t mode;
  ScreenPosition start;
  std::string text;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenRunTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ScreenRunTest, LeavesTheScreenAsCharacterByCharacter) {
  const TextCase& c = GetParam();
  ConsoleRig whole(c.mode);
  ConsoleRig single(c.mode);
  for (ConsoleRig* rig : {&whole, &single}) {
    // With row 24 filled, a scroll that one way makes and the other does not shows up in the
    // cells.
    rig->fillRow(24, '#');
    rig->screen.setCursor(c.start);
  }
  whole.screen.writeScreenText(c.text);
  // char may be signed, so codes from 80h up are turned into unsigned values before they are
  // passed on.
  for (char code : c.text) single.screen.writeScreenChar(static_cast<std::uint8_t>(code));

  EXPECT_EQ(cellRows(whole.vm), cellRows(single.vm));
  const ScreenPosition end = single.screen.cursorPosition();
  EXPECT_TRUE(whole.cursorAt(end.row, end.column));
  // A run has to count as one WriteChar for each cell, as single characters do, even though it is
  // written in one go.
  EXPECT_EQ(whole.vm.calls(platform::Call::WriteChar), single.vm.calls(platform::Call::WriteChar));
  // Tones leave no mark in the cells, so they are compared separately.
  EXPECT_EQ(whole.vm.toneFrequencies(), single.vm.toneFrequencies());
}

// From column 70 there are 11 cells: ten characters stop at column 79, eleven fill column 80, and
// sixteen put five on the next row. The short texts repeat those edges from columns 77 and 78, and
// from 38 in a 40-column mode. From row 24, column 75, six characters fit and four come after the
// scroll.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScreenRunTest,
    ::testing::Values(TextCase{"progress line", 3, {20, 15}, "Printing line #1230 "},
                      TextCase{"run up to the cell before the last", 3, {5, 70}, "0123456789"},
                      TextCase{"run onto the last cell", 3, {5, 70}, "0123456789A"},
                      TextCase{"run across the row end", 3, {5, 70}, "0123456789ABCDEF"},
                      TextCase{"from the last cell", 3, {5, 80}, "xyz"},
                      TextCase{"short run up to the cell before the last", 3, {5, 77}, "xyz"},
                      TextCase{"short run onto the last cell", 3, {5, 78}, "xyz"},
                      TextCase{"short run onto the last cell of 40", 1, {5, 38}, "xyz"},
                      TextCase{"several rows", 1, {3, 1}, std::string(100, 'w')},
                      TextCase{"scrolls at row 24", 3, {24, 75}, "abcdefghij"},
                      TextCase{"actions between runs",
                               3,
                               {2, 3},
                               "ab\tcd\x07"
                               "ef\rgh\ni\x1dj\x1ck"},
                      TextCase{"tab at the row end", 3, {7, 78}, "a\tb"},
                      TextCase{"form feed", 3, {10, 10}, "xy\x0cz"},
                      TextCase{"every other code",
                               3,
                               {1, 1},
                               [] {
                                 // Built by appending because the text includes code 0, which
                                 // would end a string literal taken as a C string. The counter is
                                 // an int, since an 8-bit one would wrap to 0 and never reach 256.
                                 std::string all;
                                 for (int code = 0; code < 256; ++code)
                                   all += static_cast<char>(code);
                                 return all;
                               }()}),
    CaseName());

// Short texts are judged whole for codes below 20h, so a code at any place of a text of any
// short length must still take its own way: an action acts, and a code that only fills a
// cell is written like the others.
class ScreenShortTextTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ScreenShortTextTest, ACodeAnywhereInTheTextTakesItsOwnWay) {
  const std::size_t length = GetParam();
  for (std::size_t place = 0; place < length; ++place) {
    // 1Fh and 20h lie on either side of the limit that the short texts are judged by.
    for (const std::uint8_t code : {0x0D, 0x1D, 0x01, 0x1F, 0x20}) {
      SCOPED_TRACE(::testing::Message() << "code " << int{code} << " at " << place);
      std::string text;
      // The letters all differ, up to "r" at length 18, so a cell that is lost or swapped shows.
      for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i);
      text[place] = static_cast<char>(code);
      ConsoleRig whole;
      ConsoleRig single;
      // Eighteen plain characters from column 30 end at column 47, so the row end plays no part
      // here.
      for (ConsoleRig* rig : {&whole, &single}) rig->screen.setCursor({6, 30});
      whole.screen.writeScreenText(text);
      for (char c : text) single.screen.writeScreenChar(static_cast<std::uint8_t>(c));

      EXPECT_EQ(cellRows(whole.vm), cellRows(single.vm));
      const ScreenPosition end = single.screen.cursorPosition();
      EXPECT_TRUE(whole.cursorAt(end.row, end.column));
    }
  }
}

// The upper bound of Range is left out, so the lengths are 1 to 18.
INSTANTIATE_TEST_SUITE_P(Lengths, ScreenShortTextTest, ::testing::Range<std::size_t>(1, 19),
                         test_names::NumberName("Length"));

TEST(ScreenRunEvents, AnEventAtACellOfARunFindsTheCellsBeforeItWrittenAndTheCursorOnIt) {
  ConsoleRig rig;
  rig.screen.setCursor({4, 10});
  // The third WriteChar is the one for "c", so the event falls inside the run: "a" and "b" are on
  // the screen, and the cursor has to be at column 10 + 2 = 12.
  rig.vm.deliverAt(platform::Call::WriteChar, 3, platform::Event::DivideError);
  try {
    rig.screen.writeScreenText("abcdef");
    FAIL() << "the divide error did not abandon the text";
  } catch (const RuntimeError& error) {
    // The machine's divide error reaches the caller as a RuntimeError with code 11.
    EXPECT_EQ(error.code, 11);
  }
  EXPECT_EQ(rig.cells(4, 10, 15), "ab    ");
  EXPECT_EQ(rig.vm.cursorRow(), 4);
  EXPECT_EQ(rig.vm.cursorColumn(), 12);
}

TEST(VirtualCellRun, RefusesARunThatDoesNotStartAtTheCursorOrReachesTheLastCell) {
  platform::VirtualMachine vm;
  platform::Video& video = vm.video();
  video.setVideoMode(3);
  video.setCursorPosition(2, 10);
  const std::vector<std::uint8_t> codes(5, 'x');
  // The cursor is at column 10 counted from 0, and the run claims to start at 11.
  EXPECT_THROW(video.writeCharRun(2, 11, codes, 7), std::out_of_range);
  video.setCursorPosition(2, 75);
  // Five cells from column 75 would reach column 79, the last one when counting from 0.
  EXPECT_THROW(video.writeCharRun(2, 75, codes, 7), std::out_of_range);
  // One cell fewer ends at column 78 and is accepted. The cursor then stands on the last cell,
  // which is column 80 when counting from 1.
  video.writeCharRun(2, 75, std::vector<std::uint8_t>(4, 'y'), 7);
  EXPECT_EQ(vm.rowCodes(3).substr(75, 4), "yyyy");
  EXPECT_EQ(vm.cursorColumn(), 80);
}

// The machine writes runs in blocks of cells that may overlap; every length must give its
// cells, with the run's attribute, and leave the cells on either side alone.
class VirtualCellRunLengthTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(VirtualCellRunLengthTest, WritesExactlyItsCellsAndCountsEachOne) {
  const std::size_t length = GetParam();
  platform::VirtualMachine vm;
  platform::Video& video = vm.video();
  video.setVideoMode(3);
  // The row gets another code and another attribute than the run, so a cell that is missed, or
  // written beyond the run, is seen by either.
  for (int c = 1; c <= 80; ++c) vm.setCell(4, c, {'#', 0x07});
  std::vector<std::uint8_t> codes;
  for (std::size_t i = 0; i < length; ++i) codes.push_back(static_cast<std::uint8_t>('A' + i));
  video.setCursorPosition(3, 9);
  video.writeCharRun(3, 9, codes, 0x1E);

  for (int c = 1; c <= 80; ++c) {
    // Left of column 10 the subtraction is negative and becomes a huge unsigned value. inRun is
    // false there, so codes is not indexed with it.
    const auto offset = static_cast<std::size_t>(c - 10);
    const bool inRun = c >= 10 && offset < length;
    const platform::Cell expected =
        inRun ? platform::Cell{codes[offset], 0x1E} : platform::Cell{'#', 0x07};
    EXPECT_EQ(vm.cell(4, c), expected) << "column " << c;
  }
  EXPECT_EQ(vm.cursorRow(), 4);
  EXPECT_EQ(vm.cursorColumn(), 10 + static_cast<int>(length));
  EXPECT_EQ(vm.calls(platform::Call::WriteChar), length);
}

// The lengths are 0 to 33. Length 0 must write nothing, count nothing and leave the cursor at
// column 10, and the longest run ends at column 42, well clear of the last cell.
INSTANTIATE_TEST_SUITE_P(Lengths, VirtualCellRunLengthTest, ::testing::Range<std::size_t>(0, 34),
                         test_names::NumberName("Length"));

}  // namespace
}  // namespace tarvelin::test

// Printing to the screen: the fitting rule, numbers, line ends and the current print target.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "case_names.h"
#include "console_rig.h"

namespace tarvelin::test {
namespace {

// All 25 rows of an 80-column screen as one run of cells.
std::string wholeScreen(const ConsoleRig& rig) {
  // Rows are joined with no separator, so a text that wraps from one row to the next is still one
  // unbroken substring.
  std::string all;
  for (int r = 1; r <= 25; ++r) all += rig.vm.rowCodes(r);
  return all;
}

// Turns a 1-based screen position into an index into wholeScreen(): row 20, column 30 gives 19 *
// 80 + 29 = 1549. Row and column must be at least 1, and the 80 holds only for an 80-column mode.
std::size_t offsetOf(int row, int column) {
  return std::size_t(row - 1) * 80 + (column - 1);
}

// The letters repeat after z and include no blank, so the cells in use can be counted as the ones
// that are not blank.
std::string sampleText(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// row and column are where printing starts, firstRow and firstColumn where the text's first cell
// must land, and the last two where the cursor must end.
struct TextFitCase {
  const char* name;
  friend void PrintTo(const TextFitCase& c, std::ostream* os) { *os << c.name; }
  std::uint8_t row;
  std::uint8_t column;
  std::size_t length;
  int firstRow;
  int firstColumn;
  int cursorRow;
  int cursorColumn;
};

class TextFitTest : public ::testing::TestWithParam<TextFitCase> {};

// The cursor is placed first, because the fit is judged from the column where it stands when the
// text is printed.
TEST_P(TextFitTest, TextStartsANewLineOnlyWhenItDoesNotFitTheRest) {
  const TextFitCase c = GetParam();
  ConsoleRig rig;
  const std::string text = sampleText(c.length);
  rig.screen.locateCursor(c.row, c.column);
  rig.screen.beginScreenPrint();
  rig.printing.printText(bytesOf(text), ItemEnd::Stay);
  EXPECT_EQ(wholeScreen(rig).substr(offsetOf(c.firstRow, c.firstColumn), text.size()), text);
  EXPECT_TRUE(rig.cursorAt(c.cursorRow, c.cursorColumn));
  // Nothing but the text was written.
  const std::string all = wholeScreen(rig);
  EXPECT_EQ(static_cast<std::size_t>(
                std::count_if(all.begin(), all.end(), [](char ch) { return ch != ' '; })),
            c.length);
}

// From column 30 a row has 51 cells left. A text of 51 fills them and the cursor wraps to row 21,
// column 1; a text of 52 moves down whole and ends before column 53. At column 1 a new line would
// gain nothing, so 100 characters start there and run over: 80 on row 10, 20 on row 11. An empty
// text moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Edges, TextFitTest,
    ::testing::Values(TextFitCase{"FillsTheRestOfTheRow", 20, 30, 51, 20, 30, 21, 1},
                      TextFitCase{"OneMoreThanTheRest", 20, 30, 52, 21, 1, 21, 53},
                      TextFitCase{"LongerThanARowFromColumnOne", 10, 1, 100, 10, 1, 11, 21},
                      TextFitCase{"EmptyText", 10, 79, 0, 10, 79, 10, 79}),
    CaseName());

// cells holds the number as printed, with its sign slot in front and the blank that follows the
// digits.
struct NumberCase {
  const char* name;
  friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }
  std::uint8_t column;
  std::int16_t value;
  const char* cells;
  int firstRow;
  int firstColumn;
  int cursorRow;
  int cursorColumn;
};

class NumberFitTest : public ::testing::TestWithParam<NumberCase> {};

// 53 prints as four cells, " 53 ". From column 77 they fit exactly and the cursor wraps. From
// column 78 the sign and digits alone would fit, but the blank would not, so the whole number
// moves to row 21.
TEST_P(NumberFitTest, TheTrailingBlankCountsInTheFit) {
  const NumberCase c = GetParam();
  ConsoleRig rig;
  rig.screen.locateCursor(20, c.column);
  rig.screen.beginScreenPrint();
  rig.printing.printNumber(c.value, ItemEnd::Stay);
  const std::string cells = c.cells;
  EXPECT_EQ(wholeScreen(rig).substr(offsetOf(c.firstRow, c.firstColumn), cells.size()), cells);
  EXPECT_TRUE(rig.cursorAt(c.cursorRow, c.cursorColumn));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, NumberFitTest,
    ::testing::Values(NumberCase{"FourColumnsLeft", 77, 53, " 53 ", 20, 77, 21, 1},
                      NumberCase{"ThreeColumnsLeft", 78, 53, " 53 ", 21, 1, 21, 5},
                      NumberCase{"Zero", 1, 0, " 0 ", 20, 1, 20, 4},
                      NumberCase{"Negative", 1, -5, "-5 ", 20, 1, 20, 4},
                      NumberCase{"Smallest", 1, -32768, "-32768 ", 20, 1, 20, 8}),
    CaseName());

// text has no trailing blank: that is added when a number is printed, not by formatInteger.
struct FormatCase {
  std::int16_t value;
  const char* text;
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value; }
};

class FormatIntegerTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatIntegerTest, SignSlotThenDigits) {
  EXPECT_EQ(formatInteger(GetParam().value), GetParam().text);
}

// -32768 is listed because its magnitude does not fit in an int16_t, so negating it within that
// type cannot work.
INSTANTIATE_TEST_SUITE_P(Values, FormatIntegerTest,
                         ::testing::Values(FormatCase{0, " 0"}, FormatCase{53, " 53"},
                                           FormatCase{-5, "-5"}, FormatCase{-32768, "-32768"},
                                           FormatCase{32767, " 32767"}, FormatCase{10, " 10"}),
                         [](const ::testing::TestParamInfo<FormatCase>& test) {
                           return test_names::numbered("Value", test.param.value);
                         });

// The last entry of rows is empty, which checks that nothing spilled below the message.
struct ErrorLineCase {
  std::uint8_t mode;
  std::vector<std::string> rows;  // from row 20 on
  int cursorRow;
  friend void PrintTo(const ErrorLineCase& c, std::ostream* os) { *os << "mode " << int{c.mode}; }
};

class ErrorLineTest : public ::testing::TestWithParam<ErrorLineCase> {};

// From column 15, "Error " and " 53 " take ten cells and leave the cursor at column 25. The
// message needs 33. With 80 columns 56 are left and it stays on row 20; with 40 only 16 are left
// and it starts row 21.
TEST_P(ErrorLineTest, WordNumberAndMessageLandWhereTheWidthLetsThem) {
  const ErrorLineCase c = GetParam();
  ConsoleRig rig(c.mode);
  rig.screen.locateCursor(20, 15);
  rig.screen.beginScreenPrint();
  rig.printing.printText(bytesOf("Error "), ItemEnd::Stay);
  rig.printing.printNumber(53, ItemEnd::Stay);
  rig.printing.printText(bytesOf("  Please correct and press enter."), ItemEnd::LineEnd);
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(rig.vm.rowText(20 + static_cast<int>(i)), c.rows[i]);
  }
  EXPECT_TRUE(rig.cursorAt(c.cursorRow, 1));
}

INSTANTIATE_TEST_SUITE_P(
    BothWidths, ErrorLineTest,
    ::testing::Values(
        ErrorLineCase{
            3, {std::string(14, ' ') + "Error  53   Please correct and press enter.", ""}, 21},
        ErrorLineCase{
            1, {std::string(14, ' ') + "Error  53", "  Please correct and press enter.", ""}, 22}),
    [](const ::testing::TestParamInfo<ErrorLineCase>& test) {
      return test_names::numbered("Mode", int{test.param.mode});
    });

// The 80th character already wraps the cursor to row 6, and the line end then moves it on to row
// 7. The k's show that row 6 is passed over without being cleared.
TEST(LineEndTest, ATextFillingTheRowThenTheLineEndSkipsTheNextRow) {
  ConsoleRig rig;
  rig.fillRow(6, 'k');
  const std::string text = sampleText(80);
  rig.screen.locateCursor(5, 1);
  rig.screen.beginScreenPrint();
  rig.printing.printText(bytesOf(text), ItemEnd::LineEnd);
  EXPECT_EQ(rig.vm.rowCodes(5), text);
  EXPECT_EQ(rig.vm.rowCodes(6), std::string(80, 'k'));
  EXPECT_TRUE(rig.cursorAt(7, 1));
}

TEST(LineEndTest, PrintingOverwritesOnlyItsOwnCells) {
  ConsoleRig rig;
  rig.fillRow(20, 'k');
  rig.screen.locateCursor(20, 15);
  rig.screen.beginScreenPrint();
  rig.printing.printText(bytesOf("abc"), ItemEnd::LineEnd);
  EXPECT_EQ(rig.vm.rowCodes(20), std::string(14, 'k') + "abc" + std::string(63, 'k'));
  EXPECT_TRUE(rig.cursorAt(21, 1));
}

// scrolled tells where to look for the filled row afterwards: one row higher, or where it was.
struct EmptyLineCase {
  std::uint8_t row;
  int cursorRow;
  bool scrolled;
  friend void PrintTo(const EmptyLineCase& c, std::ostream* os) { *os << "row " << int{c.row}; }
};

class EmptyLineTest : public ::testing::TestWithParam<EmptyLineCase> {};

TEST_P(EmptyLineTest, OnlyMovesToTheNextRowAndScrollsFromRow24) {
  const EmptyLineCase c = GetParam();
  ConsoleRig rig;
  rig.fillRow(c.row, 'k');
  rig.screen.locateCursor(c.row, 20);
  rig.screen.beginScreenPrint();
  rig.printing.printText(bytesOf(""), ItemEnd::LineEnd);
  EXPECT_TRUE(rig.cursorAt(c.cursorRow, 1));
  EXPECT_EQ(rig.vm.rowCodes(c.scrolled ? c.row - 1 : c.row), std::string(80, 'k'));
}

INSTANTIATE_TEST_SUITE_P(Rows, EmptyLineTest,
                         ::testing::Values(EmptyLineCase{10, 11, false},
                                           EmptyLineCase{23, 24, false},
                                           EmptyLineCase{24, 24, true}),
                         [](const ::testing::TestParamInfo<EmptyLineCase>& test) {
                           return test_names::numbered("Row", int{test.param.row});
                         });

// Row 25 is outside the scrolled area: the text stays there while row 2 moves to row 1, and the
// cursor goes to row 24, not back to 25.
TEST(LineEndTest, OnRow25TheTextStaysAndTheRowsAboveScroll) {
  ConsoleRig rig;
  rig.fillRow(2, 'm');
  rig.screen.locateCursor(25, 1);
  rig.screen.beginScreenPrint();
  rig.printing.printText(bytesOf("bottom"), ItemEnd::LineEnd);
  EXPECT_EQ(rig.vm.rowText(25), "bottom");
  EXPECT_EQ(rig.vm.rowCodes(1), std::string(80, 'm'));
  EXPECT_TRUE(rig.cursorAt(24, 1));
}

// Stands in for a printer: it collects what it is sent and writes a line end as "<end>", so that
// one string shows both.
struct RecordingTarget final : PrintTarget {
  PrintPosition printPosition() const override { return {132, 0}; }
  void printItem(Bytes text, ItemEnd end) override {
    sent.append(text.begin(), text.end());
    if (end == ItemEnd::LineEnd) sent += "<end>";
  }
  std::string sent;
};

// The screen's line is ended directly, not through the current target, so the printer gets no line
// end and still receives the "x" printed next.
TEST(PrintTargetTest, EndScreenLineLeavesTheCurrentTargetAlone) {
  ConsoleRig rig;
  RecordingTarget printer;
  rig.printing.beginPrint(printer);
  rig.screen.locateCursor(5, 5);
  rig.screen.endScreenLine();
  EXPECT_TRUE(rig.cursorAt(6, 1));
  EXPECT_EQ(rig.printing.currentTarget(), &printer);
  EXPECT_EQ(printer.sent, "");
  rig.printing.printText(bytesOf("x"), ItemEnd::Stay);
  EXPECT_EQ(printer.sent, "x");
  EXPECT_EQ(rig.vm.rowText(6), "");
}

// The tab after "a" fills up to column 8, seven blanks, and "b" lands in column 9.
TEST(PrintTargetTest, BeginScreenPrintSendsItemsToTheScreenThroughTheTabRule) {
  ConsoleRig rig;
  RecordingTarget printer;
  rig.printing.beginPrint(printer);
  rig.screen.beginScreenPrint();
  EXPECT_EQ(rig.printing.currentTarget(), &rig.screen);
  rig.printing.printText(bytesOf("a\tb"), ItemEnd::Stay);
  EXPECT_EQ(rig.vm.rowText(1), "a       b");
  EXPECT_EQ(printer.sent, "");
}

}  // namespace
}  // namespace tarvelin::test

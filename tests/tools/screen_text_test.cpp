/*
 * Checks how a UTF-8 capture of a terminal becomes cells of code page 437, and how a malformed
 * capture is refused. Most tests take 25 blank rows, change one or more and join them with
 * captureOf(), so a fault stands alone at a known place. An accepted capture must leave the error
 * empty before its cells are looked at. A refused one is compared with the whole message, whose
 * rows and columns count from 1, while the tests index rows and cells from 0.
 */
#include "tools/screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelin::tools {
namespace {

// A capture of `rows` lines, each ended by a line feed as the pane capture ends them.
std::string captureOf(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// The default is a full screen; other counts build captures that are too short or too long.
std::vector<std::string> blankRows(std::size_t count = kScreenRows) {
  return std::vector<std::string>(count);
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ScreenCaptureTest, RowsBecomeCodePageCellsPaddedWithBlanks) {
  std::vector<std::string> rows = blankRows();
  rows[0] = "  Tarvelin";
  rows[4] = "\u2554\u2550\u2557 \u2591\u00e9\u263a";
  rows[15] = "  Enter filename: ";
  const ParsedScreen screen = parseScreenCapture(captureOf(rows));
  ASSERT_EQ(screen.error, "");
  EXPECT_EQ(screen.cells[0][2], 'T');
  EXPECT_EQ(screen.cells[0][9], 'n');
  EXPECT_EQ(screen.cells[0][10], ' ');
  // The smiling face U+263A becomes code 0x01. Control characters are refused by their Unicode
  // value, so a cell may still hold a code below 0x20.
  const std::vector<std::uint8_t> boxRow{0xC9, 0xCD, 0xBB, ' ', 0xB0, 0x82, 0x01};
  for (std::size_t column = 0; column < boxRow.size(); ++column) {
    EXPECT_EQ(screen.cells[4][column], boxRow[column]) << column;
  }
  EXPECT_EQ(screen.cells[4][79], ' ');
  EXPECT_EQ(screen.cells[24][0], ' ');
}

TEST(ScreenCaptureTest, AFullRowIsEightyCellsHoweverManyBytesTheyTake) {
  std::vector<std::string> rows = blankRows();
  // Each of these characters takes three bytes in UTF-8, so the row is 240 bytes long but exactly
  // 80 cells wide.
  rows[7] = repeated("\u2500", kScreenColumns);
  const ParsedScreen screen = parseScreenCapture(captureOf(rows));
  ASSERT_EQ(screen.error, "");
  for (int column = 0; column < kScreenColumns; ++column) {
    EXPECT_EQ(screen.cells[7][static_cast<std::size_t>(column)], 0xC4) << column;
  }
}

TEST(ScreenCaptureTest, TheLastRowNeedsNoLineFeed) {
  // The 24 blank rows each end with a line feed, so "last" is row 25 and the only one without.
  std::string capture = captureOf(blankRows(kScreenRows - 1)) + "last";
  const ParsedScreen screen = parseScreenCapture(capture);
  ASSERT_EQ(screen.error, "");
  EXPECT_EQ(screen.cells[24][0], 'l');
  EXPECT_EQ(screen.cells[24][3], 't');
}

struct MalformedCase {
  const char* name;
  std::string capture;
  std::string error;
  // GoogleTest finds this overload by the argument's type and shows the case's short name in place
  // of the whole capture.
  friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

// `index` counts from 0 and the expected messages from 1: withRow(2, ...) is reported as row 3.
std::string withRow(std::size_t index, const std::string& text) {
  std::vector<std::string> rows = blankRows();
  rows[index] = text;
  return captureOf(rows);
}

class MalformedScreenCaptureTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScreenCaptureTest, IsRefusedWithWhereAndWhy) {
  const ParsedScreen screen = parseScreenCapture(GetParam().capture);
  EXPECT_EQ(screen.error, GetParam().error);
}

// Columns in the messages count characters, not bytes: "price " fills six cells, so the euro sign
// is at column 7, and 81 box characters fail at column 81 although each takes three bytes. The
// empty capture counts as one blank row, hence "1 row". The truncated character meets the end of
// its line, because rows are split at line feeds before their bytes are decoded.
INSTANTIATE_TEST_SUITE_P(
    Captures, MalformedScreenCaptureTest,
    ::testing::Values(
        MalformedCase{"Empty", "", "the capture has 1 row, not 25"},
        MalformedCase{"TooFewRows", captureOf(blankRows(24)), "the capture has 24 rows, not 25"},
        MalformedCase{"TooManyRows", captureOf(blankRows(26)), "the capture has more than 25 rows"},
        MalformedCase{"RowTooWide", withRow(2, std::string(81, 'x')),
                      "row 3, column 81: the row is wider than 80 cells"},
        MalformedCase{"RowTooWideInBoxCharacters", withRow(2, repeated("\u2550", 81)),
                      "row 3, column 81: the row is wider than 80 cells"},
        MalformedCase{"StrayContinuationByte", withRow(0, "ab\x80"),
                      "row 1, column 3: the bytes are not UTF-8"},
        MalformedCase{"TruncatedCharacter", withRow(24, "\xE2\x94"),
                      "row 25, column 1: the bytes are not UTF-8"},
        MalformedCase{"OverlongForm", withRow(5, "\xC0\xA0"),
                      "row 6, column 1: the bytes are not UTF-8"},
        MalformedCase{"Latin1NotUtf8", withRow(5, "caf\xE9"),
                      "row 6, column 4: the bytes are not UTF-8"},
        MalformedCase{"CarriageReturns", withRow(0, "line\r"),
                      "row 1, column 5: the control character U+000D"},
        MalformedCase{"Tab", withRow(9, "\tx"), "row 10, column 1: the control character U+0009"},
        MalformedCase{"EscapeSequences", withRow(1, "\x1b[1mbold"),
                      "row 2, column 1: the control character U+001B"},
        MalformedCase{"C1Control", withRow(1, "\u0085"),
                      "row 2, column 1: the control character U+0085"},
        MalformedCase{"NotOnTheCodePage", withRow(3, "price \u20ac"),
                      "row 4, column 7: U+20AC is not a character of the PC screen"},
        MalformedCase{"OutsideTheBasicPlane", withRow(3, "\U0001F600"),
                      "row 4, column 1: U+1F600 is not a character of the PC screen"}),
    [](const ::testing::TestParamInfo<MalformedCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace tarvelin::tools

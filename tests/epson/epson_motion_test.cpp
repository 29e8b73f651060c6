/*
 * Checks where control codes and escape sequences put the characters, and how wide and in which
 * style these print. Each case's bytes go through the interpreter and the page becomes one line of
 * text, by positions() for the motion cases and by cells() for the pitch cases. Two loops then try
 * single bytes: those from 20h up must each give one cell, and control codes without a function
 * must leave no trace.
 */
#include <gtest/gtest.h>

#include <string>

#include "epson_describe.h"

namespace tarvelin::epson {
namespace {

using testing::cells;
using testing::positions;
using testing::printed;

// Serves both suites, but expected is in the format of the suite that reads it: "0: A@0 B@36" for
// MotionTest, "A@0:36 B@36:36" for PitchTest. A case moved to the other suite needs a new expected
// text.
struct Case {
  const char* name;
  // Literals are cut after a hex escape when the next character is a hex digit too: 0fh followed
  // by A in one literal would be read as a single longer escape.
  std::string bytes;
  std::string expected;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class MotionTest : public ::testing::TestWithParam<Case> {};

TEST_P(MotionTest, PlacesTheCharacters) {
  const auto pages = printed(GetParam().bytes);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(positions(pages[0]), GetParam().expected);
}

// Tops count 216ths of an inch: ESC 3 with 16 feeds 16, ESC A with 12 feeds 12 * 3 = 36. Tab stops
// lie 8 columns apart from the left margin on, in the width in force: 8 * 36 = 288, condensed 8 *
// 21 = 168, and behind a margin of 2 columns 72 + 288 = 360. With the right margin at 10 columns,
// 360, the next stop at 576 is out of reach, so C stays at 288 + 36 = 324. Backspace steps back
// one width, doubled 144 - 72 = 72. A line without characters gets no entry and shows only as a
// larger top.
INSTANTIATE_TEST_SUITE_P(
    Codes, MotionTest,
    ::testing::Values(Case{"CarriageReturnGoesToTheLeftMargin", "AB\rC", "0: A@0 B@36 C@0"},
                      Case{"LineFeedAlsoGoesToTheLeftMargin", "AB\nC", "0: A@0 B@36 / 36: C@0"},
                      Case{"CarriageReturnLineFeed", "A\r\nB", "0: A@0 / 36: B@0"},
                      Case{"BlankLinesKeepTheirSpace", "A\r\n\r\nB", "0: A@0 / 72: B@0"},
                      Case{"OverprintAfterCarriageReturn", "A\r_", "0: A@0 _@0"},
                      Case{"TabGoesToTheNextEighthColumn", "A\tB", "0: A@0 B@288"},
                      Case{"TabFromAStopGoesToTheNext", "ABCDEFGH\tI",
                           "0: A@0 B@36 C@72 D@108 E@144 F@180 G@216 H@252 I@576"},
                      Case{"TabCountsColumnsOfTheCondensedPitch",
                           "\x0f"
                           "A\tB",
                           "0: A@0 B@168"},
                      Case{"TabCountsFromTheLeftMargin",
                           "\x1bl\x02"
                           "A\tB",
                           "0: A@72 B@360"},
                      Case{"TabWithNoStopBeforeTheRightMarginIsIgnored",
                           "\x1bQ\x0a"
                           "A\tB\tC",
                           "0: A@0 B@288 C@324"},
                      Case{"BackspaceOverstrikes", "AB\b_", "0: A@0 B@36 _@36"},
                      Case{"BackspaceAtTheLeftMarginIsIgnored", "\bA", "0: A@0"},
                      Case{"BackspaceStepsADoubleWidthCharacter",
                           "\x0e"
                           "AB\bC",
                           "0: A@0 B@72 C@72"},
                      Case{"LeftMarginMovesTheCarriage",
                           "\x1bl\x05"
                           "A\rB",
                           "0: A@180 B@180"},
                      Case{"LeftMarginCountsTheCondensedPitch",
                           "\x0f\x1bl\x0a"
                           "A",
                           "0: A@210"},
                      Case{"LeftMarginLeavingNoRoomIsIgnored",
                           "\x1bQ\x0a\x1bl\x0a"
                           "A",
                           "0: A@0"},
                      Case{"RightMarginBeyondTheCarriageIsIgnored",
                           "\x1bQ\x51"
                           "A",
                           "0: A@0"},
                      Case{"EighthInchSpacing",
                           "\x1b"
                           "0A\nB",
                           "0: A@0 / 27: B@0"},
                      Case{"SpacingIn216ths",
                           "\x1b"
                           "3\x10"
                           "A\nB",
                           "0: A@0 / 16: B@0"},
                      Case{"SpacingIn72nds",
                           "\x1b"
                           "A\x0c"
                           "A\nB",
                           "0: A@0 / 36: B@0"},
                      Case{"SixthInchSpacingAgain",
                           "\x1b"
                           "0\x1b"
                           "2A\nB",
                           "0: A@0 / 36: B@0"},
                      Case{"ZeroSpacingPrintsOnTheSameLine",
                           "\x1b"
                           "3" +
                               std::string(1, '\0') + "A\nB",
                           "0: A@0 B@0"}),
    testing::CaseName());

// Needs a fixture of its own although it takes the same Case: cases instantiated on MotionTest
// would be compared with positions(), which leaves out width and style.
class PitchTest : public ::testing::TestWithParam<Case> {};

// cells() puts no mark between lines, so a line feed shows only by x going back to 0, as in
// "A@0:72d B@0:36".
TEST_P(PitchTest, GivesTheCharactersTheirWidthAndLook) {
  const auto pages = printed(GetParam().bytes);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(cells(pages[0]), GetParam().expected);
}

// A zero byte needs a string of its own: a literal turned into std::string ends at its first zero,
// and the bytes after it would be lost.
const std::string kNul(1, '\0');

// A character is 36 wide at power-on, 30 after ESC M and 24 after ESC g; condensing makes the
// first two 21 and 18 and leaves 24 as it is. Doubling works on the width in force: 2 * 21 = 42.
// Shift out lasts until a line feed, 14h or ESC W 0, while ESC W 1 outlasts the line feed. A value
// of 2 changes nothing for ESC W and ESC -. In the last case the margin is 5 columns of 21 = 105,
// not of the doubled 42; after ESC @ the B stands at 0, 36 wide and plain.
INSTANTIATE_TEST_SUITE_P(Codes, PitchTest,
                         ::testing::Values(Case{"PicaAtPowerOn", "AB", "A@0:36 B@36:36"},
                                           Case{"ShiftInCondenses",
                                                "\x0f"
                                                "AB",
                                                "A@0:21 B@21:21"},
                                           Case{"EscapeShiftInCondenses",
                                                "\x1b\x0f"
                                                "AB",
                                                "A@0:21 B@21:21"},
                                           Case{"Dc2EndsCondensed",
                                                "\x0f"
                                                "A\x12"
                                                "B",
                                                "A@0:21 B@21:36"},
                                           Case{"Elite",
                                                "\x1bM"
                                                "AB",
                                                "A@0:30 B@30:30"},
                                           Case{"CondensedElite",
                                                "\x1bM\x0f"
                                                "A",
                                                "A@0:18"},
                                           Case{"Fifteen",
                                                "\x1bg"
                                                "A",
                                                "A@0:24"},
                                           Case{"FifteenIsNotCondensed",
                                                "\x1bg\x0f"
                                                "A",
                                                "A@0:24"},
                                           Case{"PicaAgain",
                                                "\x1bM\x1bP"
                                                "A",
                                                "A@0:36"},
                                           Case{"ShiftOutDoublesTheLine",
                                                "\x0e"
                                                "AB",
                                                "A@0:72d B@72:72d"},
                                           Case{"Dc4EndsTheDoubleLine",
                                                "\x0e"
                                                "A\x14"
                                                "B",
                                                "A@0:72d B@72:36"},
                                           Case{"LineFeedEndsTheDoubleLine",
                                                "\x0e"
                                                "A\nB",
                                                "A@0:72d B@0:36"},
                                           Case{"EscapeShiftOutDoublesTheLine",
                                                "\x1b\x0e"
                                                "A",
                                                "A@0:72d"},
                                           Case{"DoubleWidthLastsPastTheLine",
                                                "\x1bW\x01"
                                                "A\nB",
                                                "A@0:72d B@0:72d"},
                                           Case{"DoubleWidthTakesDigits", "\x1bW1A\x1bW0B",
                                                "A@0:72d B@72:36"},
                                           Case{"DoubleWidthOffEndsTheDoubleLine",
                                                "\x0e"
                                                "A\x1bW" +
                                                    kNul + "B",
                                                "A@0:72d B@72:36"},
                                           Case{"DoubleWidthIgnoresOtherValues",
                                                "\x1bW\x01"
                                                "A\x1bW\x02"
                                                "B",
                                                "A@0:72d B@72:72d"},
                                           Case{"CondensedDoubleWidth",
                                                "\x0f\x0e"
                                                "A",
                                                "A@0:42d"},
                                           Case{"Bold",
                                                "\x1b"
                                                "EA\x1b"
                                                "FB",
                                                "A@0:36b B@36:36"},
                                           Case{"Underline",
                                                "\x1b-\x01"
                                                "A\x1b-0B",
                                                "A@0:36u B@36:36"},
                                           Case{"UnderlineIgnoresOtherValues",
                                                "\x1b-1A\x1b-\x02"
                                                "B",
                                                "A@0:36u B@36:36u"},
                                           Case{"ResetRestoresEverySetting",
                                                "\x0f\x1b"
                                                "E\x1b-\x01\x1bW\x01\x1bl\x05"
                                                "A\x1b@B",
                                                "A@105:42bud B@0:36"}),
                         testing::CaseName());

// Each byte is a job of its own, so no setting carries over. Bytes above 7Fh turn negative where
// char is signed, but bytesOf() makes them unsigned again, so the cell's code equals the loop's
// value. The space counts too: it must give a cell, not just move the carriage.
TEST(PrintableTest, EveryByteFrom20hPrintsItself) {
  for (int code = 0x20; code <= 0xFF; ++code) {
    const auto pages = printed(std::string(1, static_cast<char>(code)));
    // ASSERT_EQ leaves the whole test at the first byte that fails, which keeps the indexing after
    // it in range.
    ASSERT_EQ(pages[0].lines.size(), 1u) << code;
    ASSERT_EQ(pages[0].lines[0].cells.size(), 1u) << code;
    EXPECT_EQ(pages[0].lines[0].cells[0].code, code);
  }
}

// Missing from the list are 08h to 0Ah, 0Ch to 0Fh, 12h, 14h and 1Bh. A code that gains an effect
// has to leave the list too, or B will move or change its look here.
TEST(PrintableTest, OtherControlCodesAreIgnored) {
  for (int code : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x10, 0x11,
                   0x13, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1C, 0x1D, 0x1E, 0x1F}) {
    // Built by count and character, so that 00h is a real byte between A and B.
    const auto pages = printed("A" + std::string(1, static_cast<char>(code)) + "B");
    ASSERT_EQ(pages.size(), 1u) << code;
    EXPECT_EQ(positions(pages[0]), "0: A@0 B@36") << code;
    EXPECT_EQ(cells(pages[0]), "A@0:36 B@36:36") << code;
  }
}

}  // namespace
}  // namespace tarvelin::epson

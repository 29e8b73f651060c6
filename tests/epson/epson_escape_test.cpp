/*
 * Checks that the interpreter finds the end of each escape sequence. A sequence goes between A and
 * B, and the printed page is turned into text: with a byte too few swallowed, the rest would print
 * or act by itself, and with a byte too many the B would be gone. A last test lets the input end
 * inside a sequence.
 */
#include <gtest/gtest.h>

#include <string>

#include "epson_describe.h"

namespace tarvelin::epson {
namespace {

using testing::cells;
using testing::positions;
using testing::printed;

struct SkipCase {
  const char* name;
  std::string sequence;
};

void PrintTo(const SkipCase& c, std::ostream* out) {
  *out << c.name;
}

// Takes int so that values such as FFh can stand in the braces where char is signed. The string
// keeps its length, so zero bytes stay in it.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out += static_cast<char>(value);
  return out;
}

// Sequences the printer does not act on, or acts on without a visible change to the line,
// must swallow exactly their parameters and data: "A", the sequence, "B" prints A and B side
// by side and nothing else.
class SkipTest : public ::testing::TestWithParam<SkipCase> {};

// positions() shows a moved carriage or a new line, cells() a changed width or attribute. The page
// count is asserted first because pages[0] is read next.
TEST_P(SkipTest, SwallowsExactlyItsParameters) {
  const auto pages = printed("A" + GetParam().sequence + "B");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(positions(pages[0]), "0: A@0 B@36");
  EXPECT_EQ(cells(pages[0]), "A@0:36 B@36:36");
}

constexpr int E = 0x1B;

// A parameter such as 0Dh would move B if it were taken as a code of its own. Counts come low byte
// first: 0, 1 is 256 columns. Bit image mode 39 takes 3 bytes a column, mode 72 takes 6. Raster
// rows round up to bytes: 9 dots need 2, so 2 rows take 4. In packed raster 00h takes one byte as
// it is and FEh repeats one 257 - 254 = 3 times, together 32 dots. A tab list ends at 0, at a
// lower stop or after 32 stops; otherwise B, 42h, would pass for one more stop.
INSTANTIATE_TEST_SUITE_P(
    Sequences, SkipTest,
    ::testing::Values(
        SkipCase{"DoubleStrikeHasNoParameters", bytes({E, 'G'})},
        SkipCase{"UnknownCommandHasNoParameters", bytes({E, 'y'})},
        SkipCase{"EscapeAsCommand", bytes({E, E})},
        SkipCase{"ParameterThatIsACarriageReturn", bytes({E, ' ', 0x0D})},
        SkipCase{"ParameterThatIsShiftIn", bytes({E, '!', 0x0F})},
        SkipCase{"FeedWithALineFeedParameter", bytes({E, 'J', 0x0A})},
        SkipCase{"AbsolutePositionWithZero", bytes({E, '$', 0x00, 0x0D})},
        SkipCase{"RelativePosition", bytes({E, '\\', 0x0A, 0x0C})},
        SkipCase{"PitchAndPoint", bytes({E, 'X', 0x00, 0x00, 0x0C})},
        SkipCase{"CopyCharacters", bytes({E, ':', 0x00, 0x00, 'x'})},
        SkipCase{"SheetFeeder", bytes({E, 0x19, 'R'})},
        SkipCase{"GraphicsWithData", bytes({E, 'K', 3, 0, 'x', 'y', 'z'})},
        SkipCase{"GraphicsWithNoData", bytes({E, 'K', 0, 0})},
        SkipCase{"GraphicsOver255Columns", bytes({E, 'L', 0, 1}) + std::string(256, 'x')},
        SkipCase{"DoubleSpeedGraphics", bytes({E, 'Y', 2, 0, 'x', 'y'})},
        SkipCase{"QuadrupleDensityGraphics", bytes({E, 'Z', 1, 0, 0x0C})},
        SkipCase{"BitImageOneBytePerColumn", bytes({E, '*', 0, 2, 0, 'x', 'y'})},
        SkipCase{"BitImageThreeBytesPerColumn", bytes({E, '*', 39, 1, 0, 'x', 'y', 'z'})},
        SkipCase{"BitImageSixBytesPerColumn", bytes({E, '*', 72, 1, 0}) + "xxxxxx"},
        SkipCase{"BitImageWithNoColumns", bytes({E, '*', 0, 0, 0})},
        SkipCase{"NineBitGraphics", bytes({E, '^', 0, 2, 0, 'w', 'x', 'y', 'z'})},
        SkipCase{"ExtendedWithData", bytes({E, '(', 'U', 1, 0, 0x0A})},
        SkipCase{"ExtendedWithNoData", bytes({E, '(', 'c', 0, 0})},
        SkipCase{"ExtendedTwoBytes", bytes({E, '(', 'V', 2, 0, 0x00, 'x'})},
        SkipCase{"UserCharacters", bytes({E, '&', 0, 'A', 'B'}) + std::string(24, 'x')},
        SkipCase{"UserCharactersNone", bytes({E, '&', 0, 'B', 'A'})},
        SkipCase{"HorizontalTabs", bytes({E, 'D', 8, 16, 0})},
        SkipCase{"NoHorizontalTabs", bytes({E, 'D', 0})},
        SkipCase{"TabsEndAtALowerStop", bytes({E, 'D', 16, 8})},
        SkipCase{"ThirtyTwoTabsNeedNoEnd",
                 bytes({E,  'D', 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                        16, 17,  18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32})},
        SkipCase{"VerticalTabs", bytes({E, 'B', 2, 4, 0})},
        SkipCase{"VerticalTabsInAChannel", bytes({E, 'b', 1, 2, 4, 0})},
        SkipCase{"Raster", bytes({E, '.', 0, 20, 20, 1, 16, 0, 'x', 'y'})},
        SkipCase{"RasterRowsRoundedToBytes",
                 bytes({E, '.', 0, 20, 20, 2, 9, 0, 'w', 'x', 'y', 'z'})},
        SkipCase{"RasterRunRepeated", bytes({E, '.', 1, 20, 20, 1, 16, 0, 0xFF, 'x'})},
        SkipCase{"RasterRunLiteral", bytes({E, '.', 1, 20, 20, 1, 16, 0, 0x01, 'x', 'y'})},
        SkipCase{"RasterRunsMixed", bytes({E, '.', 1, 20, 20, 1, 32, 0, 0x00, 'x', 0xFE, 'y'})},
        SkipCase{"RasterWithNoDots", bytes({E, '.', 1, 20, 20, 1, 0, 0})},
        SkipCase{"PageLengthInLines", bytes({E, 'C', 0x42})},
        SkipCase{"PageLengthInInchesHasTwo", bytes({E, 'C', 0, 0x0B})},
        SkipCase{"SpacingWithALineFeedParameter", bytes({E, '3', 0x0A})},
        SkipCase{"SpacingIn72ndsWithACarriageReturn", bytes({E, 'A', 0x0D})},
        SkipCase{"UnderlineWithAnotherValue", bytes({E, '-', 0x02})},
        SkipCase{"DoubleWidthWithAFormFeed", bytes({E, 'W', 0x0C})},
        SkipCase{"SkipOverPerforationWithALineFeed", bytes({E, 'N', 0x0A})},
        SkipCase{"LeftMarginZero", bytes({E, 'l', 0})}),
    testing::CaseName());

// The header announces 5 columns but one data byte follows; the x must not fall back to being
// printed as text.
TEST(EscapeTest, ASequenceCutOffByTheEndOfTheJobPrintsNothing) {
  const auto pages = printed("A" + bytes({E, 'K', 5, 0, 'x'}));
  EXPECT_EQ(positions(pages[0]), "0: A@0");
}

}  // namespace
}  // namespace tarvelin::epson

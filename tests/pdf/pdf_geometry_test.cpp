/*
 * Checks where placeForm puts a form on a sheet: a scale and two offsets, in points. The plain
 * tests pass false and compare with worked-out numbers. FitTest passes true, which keeps the form
 * inside the unprintable border, and derives what it expects from the sheet itself, so the same
 * checks serve every paper and form length.
 */
#include "pdf/page_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "case_names.h"
#include "epson/page_model.h"

namespace tarvelin::pdf {
namespace {

using test_names::CaseName;

// 11 inches of 72 points are 792, the height of a Letter sheet.
constexpr double kLetterForm = 11 * kPointsPerInch;

TEST(PageGeometryTest, SheetsInPoints) {
  EXPECT_DOUBLE_EQ(sheetSize(Paper::Letter).width, 612);
  EXPECT_DOUBLE_EQ(sheetSize(Paper::Letter).height, 792);
  // A4 is 210 by 297 mm: 210 / 25.4 * 72 is about 595.276, hence a tolerance here.
  EXPECT_NEAR(sheetSize(Paper::A4).width, 595.276, 0.001);
  EXPECT_NEAR(sheetSize(Paper::A4).height, 841.890, 0.001);
}

TEST(PageGeometryTest, ALetterFormFillsALetterSheet) {
  const FormPlacement placement = placeForm(Paper::Letter, false, kLetterForm);
  EXPECT_DOUBLE_EQ(placement.scale, 1);
  EXPECT_DOUBLE_EQ(placement.offsetX, 0);
  EXPECT_DOUBLE_EQ(placement.offsetY, 0);
  // 132 condensed columns end as far from the right edge as the carriage starts from the left.
  const double condensedColumn =
      kPointsPerInch * epson::kCondensed / epson::kHorizontalUnitsPerInch;
  EXPECT_DOUBLE_EQ(kCarriageLeft + 132 * condensedColumn, kFormWidth - kCarriageLeft);
}

TEST(PageGeometryTest, OnA4TheFormKeepsItsSizeAndIsCentredInLength) {
  const FormPlacement placement = placeForm(Paper::A4, false, kLetterForm);
  EXPECT_DOUBLE_EQ(placement.scale, 1);
  // A4 is 16.724 points narrower than Letter, yet the form is neither shrunk nor moved sideways
  // for it. The length alone is centred, by about 24.945 points.
  EXPECT_DOUBLE_EQ(placement.offsetX, 0);
  EXPECT_NEAR(placement.offsetY, (841.890 - 792) / 2, 0.001);
}

TEST(PageGeometryTest, AFormLongerThanTheSheetIsShrunkToIt) {
  const FormPlacement placement = placeForm(Paper::Letter, false, 2 * kLetterForm);
  // The form is 1584 points long and the sheet 792, so half size fills the length and leaves
  // nothing to centre.
  EXPECT_DOUBLE_EQ(placement.scale, 0.5);
  EXPECT_DOUBLE_EQ(placement.offsetY, 0);
}

struct FitCase {
  const char* name;
  Paper paper;
  double formLength;
};

// GoogleTest finds this by the argument's namespace, so it must stay in the same one as FitCase.
void PrintTo(const FitCase& c, std::ostream* out) {
  *out << c.name;
}

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, FitsTheFormIntoThePrintableAreaAndCentresIt) {
  const auto [name, paper, formLength] = GetParam();
  const SheetSize sheet = sheetSize(paper);
  const FormPlacement placement = placeForm(paper, true, formLength);
  const double right = placement.offsetX + placement.scale * kFormWidth;
  const double bottom = placement.offsetY + placement.scale * formLength;
  // The small slack here and below absorbs rounding in the scaled sums.
  EXPECT_GE(placement.offsetX, kUnprintableBorder - 1e-9);
  EXPECT_GE(placement.offsetY, kUnprintableBorder - 1e-9);
  EXPECT_LE(right, sheet.width - kUnprintableBorder + 1e-9);
  EXPECT_LE(bottom, sheet.height - kUnprintableBorder + 1e-9);
  // Equal margins on opposite sides mean that the form is centred.
  EXPECT_NEAR(placement.offsetX, sheet.width - right, 1e-9);
  EXPECT_NEAR(placement.offsetY, sheet.height - bottom, 1e-9);
  // As large as it can be: it touches the printable area on one side.
  EXPECT_TRUE(std::abs(placement.offsetX - kUnprintableBorder) < 1e-9 ||
              std::abs(placement.offsetY - kUnprintableBorder) < 1e-9);
}

// The long form is held by the sheet's height and the short one by its width, so both halves of
// the last check are needed.
INSTANTIATE_TEST_SUITE_P(Sheets, FitTest,
                         ::testing::Values(FitCase{"Letter", Paper::Letter, kLetterForm},
                                           FitCase{"A4", Paper::A4, kLetterForm},
                                           FitCase{"LongFormOnLetter", Paper::Letter,
                                                   2 * kLetterForm},
                                           FitCase{"ShortFormOnA4", Paper::A4, kLetterForm / 2}),
                         CaseName());

}  // namespace
}  // namespace tarvelin::pdf

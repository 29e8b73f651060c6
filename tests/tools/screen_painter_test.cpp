/*
 * Paints small screens and checks the images pixel by pixel, without a stored reference picture.
 * Most tests start from blankScreen(), change a few cells, paint them and read brightness back
 * through Pixels, using the rectangle from cellBox() to tell a cell's own pixels from the rest.
 * What they check is geometry: ink stays in its cell, box-drawing lines have no gaps, and the
 * cursor covers its band. The others check the parsing of a cursor position and the writing of PNG
 * files in a temporary directory.
 */
#include "tools/screen_painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/temp_dir.h"

namespace tarvelin::tools {
namespace {

constexpr int kLightGreyLevel = 0xAA;

// Half-open on both axes, so neighbouring cells share no pixel and a box whose edges are all 0
// holds none.
struct Box {
  int left, top, right, bottom;  // pixels; right and bottom not included

  bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Column and row count from 0. Cell (41, 12) has its left edge at 10 + 41 * 10 = 420 and its top
// at 10 + 12 * 20 = 250, and ends before 430 and 270.
Box cellBox(int column, int row) {
  const int left = kBorder + column * kCellWidth;
  const int top = kBorder + row * kCellHeight;
  return {left, top, left + kCellWidth, top + kCellHeight};
}

ScreenCells blankScreen() {
  ScreenCells cells;
  for (ScreenRow& row : cells) row.fill(' ');
  return cells;
}

// The brightness (0 to 255) of each pixel of an image the painter made, which draws grey only.
class Pixels {
 public:
  // Keeps a pointer into the image's own memory, so the surface must outlive this object.
  explicit Pixels(cairo_surface_t* image)
      : data_(cairo_image_surface_get_data(image)),
        stride_(cairo_image_surface_get_stride(image)) {}

  int at(int x, int y) const {
    // The stride counts bytes, so it is applied to the byte pointer before the cast to 32-bit
    // pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data_ + y * stride_);
    return static_cast<int>((row[x] >> 8) & 0xFF);  // the green channel
  }

  // How many pixels inside `box` (or outside it) are lit at all.
  int litInside(const Box& box) const { return count(box, true); }
  int litOutside(const Box& box) const { return count(box, false); }

 private:
  // Walks the whole picture for either choice, so ink in the border counts as outside a cell's
  // box.
  int count(const Box& box, bool inside) const {
    int lit = 0;
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        if (box.holds(x, y) == inside && at(x, y) > 0) ++lit;
      }
    }
    return lit;
  }

  const unsigned char* data_;
  int stride_;
};

class ScreenPainterTest : public ::testing::Test {
 protected:
  ScreenPainter painter_;
};

TEST_F(ScreenPainterTest, ABlankScreenIsAllBlackAtTheSizeOfTheCells) {
  const Surface image = painter_.paint(blankScreen(), std::nullopt);
  ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image.get()), kBorder * 2 + 80 * kCellWidth);
  EXPECT_EQ(cairo_image_surface_get_height(image.get()), kBorder * 2 + 25 * kCellHeight);
  // The empty box holds nothing, which makes every pixel of the picture an outside one.
  EXPECT_EQ(Pixels(image.get()).litOutside(Box{}), 0);
}

TEST_F(ScreenPainterTest, ACharacterInksOnlyItsOwnCell) {
  // The two corner cells touch the border on two sides, so ink spilling into the margin would be
  // counted too.
  for (const auto& [column, row] : {std::pair{0, 0}, std::pair{41, 12}, std::pair{79, 24}}) {
    ScreenCells cells = blankScreen();
    cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = 'W';
    const Surface image = painter_.paint(cells, std::nullopt);
    const Pixels pixels(image.get());
    EXPECT_GT(pixels.litInside(cellBox(column, row)), 10) << column << "," << row;
    EXPECT_EQ(pixels.litOutside(cellBox(column, row)), 0) << column << "," << row;
  }
}

TEST_F(ScreenPainterTest, AFullBlockFillsItsCellInLightGrey) {
  ScreenCells cells = blankScreen();
  cells[3][10] = 0xDB;
  const Surface image = painter_.paint(cells, std::nullopt);
  const Pixels pixels(image.get());
  const Box cell = cellBox(10, 3);
  // The edge pixels may be partly covered; every pixel within them is the full colour.
  for (int y = cell.top + 1; y < cell.bottom - 1; ++y) {
    for (int x = cell.left + 1; x < cell.right - 1; ++x) {
      ASSERT_EQ(pixels.at(x, y), kLightGreyLevel) << x << "," << y;
    }
  }
  // `right` is itself the first pixel past the cell, so both probes look at the second pixel
  // beyond an edge and leave the first, which may be partly covered, unchecked.
  EXPECT_EQ(pixels.at(cell.left - 2, cell.top + 5), 0);
  EXPECT_EQ(pixels.at(cell.right + 1, cell.top + 5), 0);
}

TEST_F(ScreenPainterTest, BoxDrawingLinesJoinAcrossAndDownTheScreen) {
  ScreenCells cells = blankScreen();
  cells[5].fill(0xC4);                          // a horizontal line along row 6
  for (ScreenRow& row : cells) row[30] = 0xB3;  // a vertical line down column 31
  // Comes last because both fills wrote this cell, and the crossing has to replace what they left.
  cells[5][30] = 0xC5;
  const Surface image = painter_.paint(cells, std::nullopt);
  const Pixels pixels(image.get());
  const Box row = {kBorder, cellBox(0, 5).top, kPictureWidth - kBorder, cellBox(0, 5).bottom};
  // The height of the line within its cell is not assumed: each pixel column is searched from top
  // to bottom for its brightest pixel. The limit of 85, half of 170, tolerates a partly covered
  // pixel where two glyphs meet but not a black gap.
  for (int x = row.left; x < row.right; ++x) {
    int brightest = 0;
    for (int y = row.top; y < row.bottom; ++y) brightest = std::max(brightest, pixels.at(x, y));
    ASSERT_GT(brightest, kLightGreyLevel / 2) << "a gap in the line at x " << x;
  }
  const Box column = {cellBox(30, 0).left, kBorder, cellBox(30, 0).right, kPictureHeight - kBorder};
  for (int y = column.top; y < column.bottom; ++y) {
    int brightest = 0;
    for (int x = column.left; x < column.right; ++x)
      brightest = std::max(brightest, pixels.at(x, y));
    ASSERT_GT(brightest, kLightGreyLevel / 2) << "a gap in the line at y " << y;
  }
}

TEST_F(ScreenPainterTest, TheCursorUnderlinesItsCell) {
  const Surface image = painter_.paint(blankScreen(), CursorCell{56, 15});
  const Pixels pixels(image.get());
  const Box cell = cellBox(56, 15);
  EXPECT_EQ(pixels.litOutside(cell), 0);
  // Integer division rounds the band inwards. The cell's top is 310, so the box covers rows 326
  // and 327, 20 pixels in all, while the painter's bar runs from 326.25 to 328.75 and lights both
  // rows.
  const Box underline{cell.left, cell.top + kCellHeight * 13 / 16, cell.right,
                      cell.top + kCellHeight * 15 / 16};
  EXPECT_EQ(pixels.litInside(underline), kCellWidth * (underline.bottom - underline.top));
  EXPECT_EQ(pixels.litInside(Box{cell.left, cell.top, cell.right, underline.top - 1}), 0);
}

struct CursorText {
  const char* text;
  // Column and row expected, or nothing when the text must be refused.
  std::optional<std::pair<int, int>> cell;
};

TEST(CursorCellTest, TakesTwoNumbersInsideTheScreen) {
  const CursorText cases[] = {
      {"56,15", std::pair{56, 15}}, {"0,0", std::pair{0, 0}}, {"79,24", std::pair{79, 24}},
      {"80,0", std::nullopt},       {"0,25", std::nullopt},   {"-1,3", std::nullopt},
      {"7", std::nullopt},          {"7,", std::nullopt},     {",7", std::nullopt},
      {"7,7x", std::nullopt},       {" 7,7", std::nullopt},   {"7;7", std::nullopt},
      {"", std::nullopt},
  };
  for (const CursorText& c : cases) {
    const std::optional<CursorCell> cell = parseCursorCell(c.text);
    // An assertion that ends the test on a mismatch, so `c.cell` is sure to hold a pair when it is
    // read below.
    ASSERT_EQ(cell.has_value(), c.cell.has_value()) << c.text;
    if (cell) {
      EXPECT_EQ(cell->column, c.cell->first) << c.text;
      EXPECT_EQ(cell->row, c.cell->second) << c.text;
    }
  }
}

TEST_F(ScreenPainterTest, ThePngReadsBackAsThePicture) {
  hosttest::TempDir dir;
  ScreenCells cells = blankScreen();
  cells[0][0] = 0xDB;
  const Surface image = painter_.paint(cells, std::nullopt);
  ASSERT_EQ(writePng(image.get(), dir / "screen.png"), "");
  const Surface read(cairo_image_surface_create_from_png((dir / "screen.png").c_str()));
  ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(read.get()), kPictureWidth);
  EXPECT_EQ(cairo_image_surface_get_height(read.get()), kPictureHeight);
  // The block in cell (0, 0) covers x 10 to 19 and y 10 to 29, so this pixel is inside it; the
  // next check, at x 35, falls in the blank column 2.
  EXPECT_EQ(Pixels(read.get()).at(kBorder + 5, kBorder + 10), kLightGreyLevel);
  EXPECT_EQ(Pixels(read.get()).at(kBorder + 25, kBorder + 10), 0);
}

TEST_F(ScreenPainterTest, AFileThatCannotBeWrittenIsReported) {
  hosttest::TempDir dir;
  const Surface image = painter_.paint(blankScreen(), std::nullopt);
  // The directory "missing" is not created, so the file cannot be opened for writing.
  const std::filesystem::path file = dir / "missing" / "screen.png";
  const std::string error = writePng(image.get(), file);
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace tarvelin::tools

// The cell grid that the host's display and the test machine both keep their screen in.

#include "platform/cell_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "case_names.h"

namespace tarvelin::platform {
namespace {

// Differs from the 07h that the letters carry, so a cell blanked by a scroll can be told from one
// blanked by a reset.
constexpr std::uint8_t kFill = 0x1F;

// Every cell of row r, all 80 columns, holds the letter 'A' + r with attribute 07h.
CellGrid lettered(int columns) {
  CellGrid grid;
  grid.reset(columns);
  for (int row = 0; row < kScreenRows; ++row) {
    // Runs to column 79 even on a 40-column grid, so that a scroll straying past the last column
    // shows up as a changed letter.
    for (int column = 0; column < CellGrid::kMaxColumns; ++column) {
      grid.setCell(row, column, {static_cast<std::uint8_t>('A' + row), 0x07});
    }
  }
  return grid;
}

// One cell to look at after the scroll, with the code and attribute it must then hold.
struct Probe {
  int row;
  int column;
  Cell cell;
};

constexpr Cell letter(char c) {
  return {static_cast<std::uint8_t>(c), 0x07};
}
constexpr Cell kBlank{' ', kFill};

// A window to scroll, with rows and columns counted from 0 and both ends included. `covered` is
// the span of rows the call must report after cutting the window to the grid; {0, -1}, with its
// last before its first, stands for no rows.
struct ScrollCase {
  const char* name;
  int columns;
  int lines;
  int top, left, bottom, right;
  RowSpan covered;
  std::vector<Probe> probes;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name when a test
  // fails.
  friend void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }
};

class GridScrollTest : public ::testing::TestWithParam<ScrollCase> {};

// The probes sit on both sides of the window's edges, so they catch a scroll that moves too much
// as well as one that moves too little.
TEST_P(GridScrollTest, MovesAndBlanksOnlyTheWindowCutToTheGrid) {
  const ScrollCase& c = GetParam();
  CellGrid grid = lettered(c.columns);
  const RowSpan covered = grid.scrollUp(c.lines, kFill, c.top, c.left, c.bottom, c.right);
  EXPECT_EQ(covered.first, c.covered.first);
  EXPECT_EQ(covered.last, c.covered.last);
  for (const Probe& probe : c.probes) {
    EXPECT_EQ(grid.cell(probe.row, probe.column), probe.cell)
        << "row " << probe.row << ", column " << probe.column;
  }
}

// In "TwoLinesInsideTwoColumns", row 0 takes row 2's 'C' and row 3 takes row 5's 'F', while rows 4
// and 5 have nothing below them in the window and turn blank. In "CutToTheLastRowAndColumnOf40",
// the window 20 to 200 is cut to rows 20 to 24 and columns 0 to 39, so column 40 of row 24 keeps
// its 'Y'. A count of 0 blanks the window instead of leaving it alone.
INSTANTIATE_TEST_SUITE_P(
    Windows, GridScrollTest,
    ::testing::Values(
        ScrollCase{"OneLineOfTheScrollingRows",
                   80,
                   1,
                   0,
                   0,
                   23,
                   79,
                   {0, 23},
                   {{0, 0, letter('B')},
                    {22, 79, letter('X')},
                    {23, 0, kBlank},
                    {23, 79, kBlank},
                    {24, 0, letter('Y')}}},
        ScrollCase{"NoLinesBlanksTheWindow",
                   80,
                   0,
                   2,
                   3,
                   4,
                   5,
                   {2, 4},
                   {{2, 3, kBlank},
                    {4, 5, kBlank},
                    {2, 2, letter('C')},
                    {4, 6, letter('E')},
                    {5, 3, letter('F')},
                    {1, 5, letter('B')}}},
        ScrollCase{"AsManyLinesAsTheWindowHasBlanksIt",
                   80,
                   3,
                   2,
                   0,
                   4,
                   79,
                   {2, 4},
                   {{2, 0, kBlank}, {4, 79, kBlank}, {1, 0, letter('B')}, {5, 0, letter('F')}}},
        ScrollCase{"TwoLinesInsideTwoColumns",
                   80,
                   2,
                   0,
                   10,
                   5,
                   11,
                   {0, 5},
                   {{0, 10, letter('C')},
                    {3, 11, letter('F')},
                    {4, 10, kBlank},
                    {5, 11, kBlank},
                    {0, 9, letter('A')},
                    {0, 12, letter('A')},
                    {6, 10, letter('G')}}},
        ScrollCase{"CutToTheLastRowAndColumnOf40",
                   40,
                   1,
                   20,
                   0,
                   200,
                   200,
                   {20, 24},
                   {{20, 0, letter('V')},
                    {23, 39, letter('Y')},
                    {24, 39, kBlank},
                    {24, 40, letter('Y')},
                    {19, 0, letter('T')}}},
        ScrollCase{"BelowTheLastRowIsNoWindow",
                   80,
                   1,
                   25,
                   0,
                   30,
                   79,
                   {0, -1},
                   {{24, 0, letter('Y')}, {24, 79, letter('Y')}}},
        ScrollCase{"PastTheLastColumnOf40IsNoWindow",
                   40,
                   0,
                   0,
                   40,
                   24,
                   79,
                   {0, -1},
                   {{0, 40, letter('A')}, {24, 79, letter('Y')}, {0, 39, letter('A')}}}),
    test_names::CaseName());

struct RunCase {
  const char* name;
  int columns;
  int column;
  std::string codes;
  // Row 3's codes after the run; the cells past columns() stay as they were.
  std::string row;
  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class GridRunTest : public ::testing::TestWithParam<RunCase> {};

// Attributes are checked over all 80 stored columns, because rowCodes stops at the grid's width
// and would not show a write beyond it.
TEST_P(GridRunTest, WritesTheCodesWithTheAttributeUpToTheLastColumn) {
  const RunCase& c = GetParam();
  CellGrid grid;
  grid.reset(c.columns);
  const std::vector<std::uint8_t> codes(c.codes.begin(), c.codes.end());
  grid.writeRun(3, c.column, codes, 0x4E);
  EXPECT_EQ(grid.rowCodes(3), c.row);
  for (int column = 0; column < CellGrid::kMaxColumns; ++column) {
    // For eight codes from column 36 of 40, this holds for columns 36 to 39; columns 40 to 43 lie
    // within the run's length but past the width, and must keep 07h.
    const bool written = column >= c.column && column < c.columns &&
                         column < c.column + static_cast<int>(c.codes.size());
    EXPECT_EQ(grid.cell(3, column).attribute, written ? 0x4E : 0x07) << column;
  }
  // The rows on either side stay blank, so a run that is too long is cut and does not wrap.
  EXPECT_EQ(grid.rowCodes(2), std::string(static_cast<std::size_t>(c.columns), ' '));
  EXPECT_EQ(grid.rowCodes(4), std::string(static_cast<std::size_t>(c.columns), ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GridRunTest,
    ::testing::Values(
        RunCase{"InsideTheRow", 80, 5, "abc", "     abc" + std::string(72, ' ')},
        RunCase{"ALongRunFromTheFirstColumn", 80, 0, std::string(79, 'q'),
                std::string(79, 'q') + " "},
        RunCase{"CutAtTheLastColumnOf40", 40, 36, "abcdefgh", std::string(36, ' ') + "abcd"},
        RunCase{"FromPastTheLastColumnWritesNothing", 40, 45, "abc", std::string(40, ' ')},
        RunCase{"EmptyWritesNothing", 80, 10, "", std::string(80, ' ')}),
    test_names::CaseName());

// A single cell that sets one row apart from a blank one, by its code, by its attribute, or by its
// place beyond the width.
struct RowDifferenceCase {
  const char* name;
  int column;
  Cell cell;
};

class GridRowDifferenceTest : public ::testing::TestWithParam<RowDifferenceCase> {};

TEST_P(GridRowDifferenceTest, ARowDiffersUntilItIsCopiedAndNoOtherRowDoes) {
  const RowDifferenceCase& c = GetParam();
  CellGrid shown;
  shown.reset(40);
  // Starts as a copy, so the one cell set next is the sole difference between the two grids.
  CellGrid written = shown;
  written.setCell(7, c.column, c.cell);
  EXPECT_FALSE(written.sameRow(7, shown));
  EXPECT_TRUE(written.sameRow(6, shown));
  EXPECT_TRUE(written.sameRow(8, shown));
  // Copying has to take in the stored cells past the width as well: the last case changes column
  // 79 of a 40-column grid, and sameRow counts that as a difference.
  shown.copyRow(7, written);
  EXPECT_TRUE(written.sameRow(7, shown));
  EXPECT_EQ(shown.cell(7, c.column), c.cell);
}

INSTANTIATE_TEST_SUITE_P(
    Differences, GridRowDifferenceTest,
    ::testing::Values(RowDifferenceCase{"InTheCodeAlone", 0, Cell{'x', 0x07}},
                      RowDifferenceCase{"InTheAttributeAlone", 39, Cell{' ', 0x70}},
                      RowDifferenceCase{"PastTheLastColumn", 79, Cell{'y', 0x07}}),
    test_names::CaseName());

TEST(CellGridTest, AResetBlanksEveryCellAndSetsTheWidth) {
  // Starts from letters in all 80 columns, so a reset that cleared just the new 40 would leave
  // some behind.
  CellGrid grid = lettered(80);
  grid.reset(40);
  EXPECT_EQ(grid.columns(), 40);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < CellGrid::kMaxColumns; ++column) {
      ASSERT_EQ(grid.cell(row, column), (Cell{' ', 0x07})) << row << "," << column;
    }
  }
  EXPECT_EQ(grid.rowCodes(0).size(), 40u);
}

// The grid leaves out the fill of a run's attributes where its row holds that attribute
// throughout. Whatever mix of writes, single cells, scrolls of whole and partial windows and
// resets comes before, every cell must hold what a grid that always fills would hold.
struct PlainGrid {
  std::array<std::array<Cell, CellGrid::kMaxColumns>, kScreenRows> cells{};
  // Together with the default cells above, this must match a CellGrid that was never reset, as the
  // random test compares the two from its first step.
  int columns = CellGrid::kMaxColumns;

  void reset(int width) {
    columns = width;
    for (auto& row : cells) row.fill(Cell{});
  }
  void writeRun(int row, int column, const std::vector<std::uint8_t>& codes,
                std::uint8_t attribute) {
    // Codes that would land at or past the width are dropped, so a run starting at `columns`
    // writes nothing.
    for (std::size_t i = 0; i < codes.size() && column + static_cast<int>(i) < columns; ++i) {
      cells[row][column + i] = {codes[i], attribute};
    }
  }
  void scrollUp(int lines, std::uint8_t attribute, int top, int left, int bottom, int right) {
    const int last = std::min(bottom, kScreenRows - 1);
    const int rightmost = std::min(right, columns - 1);
    if (top > last || left > rightmost) return;
    // The test for 0 is what makes such a scroll blank the window; without it each row would be
    // copied onto itself.
    const bool whole = lines == 0 || lines >= last - top + 1;
    // Goes from the top down, so the row copied from, `lines` further down, has not been
    // overwritten yet.
    for (int row = top; row <= last; ++row) {
      for (int column = left; column <= rightmost; ++column) {
        // With two lines over rows 0 to 5, rows 0 to 3 take rows 2 to 5, and rows 4 and 5 are
        // blanked. The source row is read only when it lies inside the window, which also keeps
        // the index in range.
        const bool moved = !whole && row + lines <= last;
        cells[row][column] = moved ? cells[row + lines][column] : Cell{' ', attribute};
      }
    }
  }
};

// Makes the same change to both grids at each step and then compares them cell by cell. The fixed
// seed repeats the sequence from run to run with the same standard library. All choices draw on
// one generator, so adding or removing a pick alters the steps that follow.
TEST(GridAttributeTest, ARunFindsItsCellsAttributesRightAfterAnyMixOfChanges) {
  constexpr std::array<std::uint8_t, 3> kAttributes{0x07, 0x70, 0x1F};
  std::mt19937 random(20261231);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  CellGrid grid;
  PlainGrid plain;
  for (int step = 0; step < 20000; ++step) {
    // With just three attributes, a run often meets a row that already holds its own throughout,
    // which is the case where the grid skips the fill.
    const std::uint8_t attribute = kAttributes[static_cast<std::size_t>(pick(0, 2))];
    // Of ten equally likely draws, one resets, one sets a single cell, two scroll and the other
    // six write runs.
    switch (pick(0, 9)) {
      case 0: {
        const int width = pick(0, 1) == 0 ? 40 : 80;
        grid.reset(width);
        plain.reset(width);
        break;
      }
      case 1: {
        const int row = pick(0, kScreenRows - 1);
        // Ignores the current width, so cells beyond column 39 of a 40-column grid get set too and
        // must survive later runs and scrolls.
        const int column = pick(0, CellGrid::kMaxColumns - 1);
        const Cell cell{static_cast<std::uint8_t>(pick('a', 'z')), attribute};
        grid.setCell(row, column, cell);
        plain.cells[row][column] = cell;
        break;
      }
      case 2:
      case 3: {
        const int lines = pick(0, 3);
        const int top = pick(0, kScreenRows - 1);
        // May be one past the last row, which makes the scroll cut its window.
        const int bottom = pick(top, kScreenRows);
        // The even chances of 0 here and of the last column below give windows as wide as the row
        // at least about a quarter of the time; the rest are mostly partial, and some reach past
        // the width, up to column 85.
        const int left = pick(0, 1) == 0 ? 0 : pick(0, CellGrid::kMaxColumns - 1);
        const int right = pick(0, 1) == 0 ? CellGrid::kMaxColumns - 1 : pick(left, 85);
        grid.scrollUp(lines, attribute, top, left, bottom, right);
        plain.scrollUp(lines, attribute, top, left, bottom, right);
        break;
      }
      default: {
        const int row = pick(0, kScreenRows - 1);
        // The upper end is one past the last column, where a run must write nothing. The lengths
        // drawn next go from 0 to 90, so empty runs and runs longer than a row both occur.
        const int column = pick(0, plain.columns);
        std::vector<std::uint8_t> codes(static_cast<std::size_t>(pick(0, 90)));
        for (std::uint8_t& code : codes) code = static_cast<std::uint8_t>(pick('A', 'Z'));
        grid.writeRun(row, column, codes, attribute);
        plain.writeRun(row, column, codes, attribute);
        break;
      }
    }
    // Comparing after each step, and stopping at the first mismatch, makes the message name the
    // step that broke the grid rather than a later one that inherited the damage.
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < CellGrid::kMaxColumns; ++column) {
        ASSERT_EQ(grid.cell(row, column), plain.cells[row][column])
            << "step " << step << " at " << row << "," << column;
      }
    }
  }
}

}  // namespace
}  // namespace tarvelin::platform

// The screen's mode, clearing, cursor shape, validated positioning and restoring at the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "case_names.h"
#include "console_rig.h"

namespace tarvelin::test {
namespace {

struct ModeCase {
  // The mode the machine is in before the screen is set up; the next field is the mode it must be
  // in afterwards.
  std::uint8_t found;
  std::uint8_t set;
  std::uint8_t width;
  std::uint8_t startLine;
  std::uint8_t endLine;
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << int{c.found}; }
};

class InitScreenTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(InitScreenTest, SetsTheTextModeOfTheFoundModesWidthWithTheCursorHidden) {
  const ModeCase c = GetParam();
  // Constructing the rig already sets up the screen, so all the checks follow without a further
  // call.
  ConsoleRig rig(c.found);
  EXPECT_EQ(rig.vm.videoMode(), c.set);
  EXPECT_EQ(rig.vm.modeSets(), 1);  // set even when it was already the mode in use
  EXPECT_EQ(rig.vm.columns(), c.width);
  EXPECT_EQ(rig.screen.mode(), c.set);
  EXPECT_EQ(rig.screen.startupMode(), c.set);
  EXPECT_EQ(rig.screen.width(), c.width);
  EXPECT_EQ(rig.screen.printWidth(), c.width);
  EXPECT_EQ(rig.screen.cursorStartLine(), c.startLine);
  EXPECT_EQ(rig.screen.cursorEndLine(), c.endLine);
  EXPECT_FALSE(rig.vm.cursorVisible());
  // Bit 5 of the start line hides the cursor: 6 becomes 26h and 11 becomes 2Bh. Only the display
  // gets that bit; the start line the screen keeps is the plain one, ready for showing the cursor
  // again.
  EXPECT_EQ(rig.vm.cursorStartLine(), c.startLine | 0x20);
  EXPECT_EQ(rig.vm.cursorEndLine(), c.endLine);
  EXPECT_TRUE(rig.cursorAt(1, 1));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, InitScreenTest,
                         ::testing::Values(ModeCase{0, 0, 40, 6, 7}, ModeCase{1, 1, 40, 6, 7},
                                           ModeCase{2, 2, 80, 6, 7}, ModeCase{3, 3, 80, 6, 7},
                                           ModeCase{4, 0, 40, 6, 7}, ModeCase{5, 0, 40, 6, 7},
                                           ModeCase{6, 2, 80, 6, 7}, ModeCase{7, 7, 80, 11, 12}),
                         [](const ::testing::TestParamInfo<ModeCase>& test) {
                           return test_names::numbered("Mode", int{test.param.found});
                         });

TEST(ClearScreenTest, BlanksAllRowsAndHomesTheCursorKeepingItsShape) {
  ConsoleRig rig;
  for (int r = 1; r <= 25; ++r) rig.fillRow(r, 'x');
  // One cell gets another attribute, so that clearing has to reset the attributes as well as the
  // codes.
  rig.vm.setCell(3, 3, {'y', 0x70});
  rig.screen.locateCursor(12, 40);
  rig.screen.showCursor(true);
  rig.screen.clearScreen();
  for (int r = 1; r <= 25; ++r) {
    // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000 of them.
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(rig.vm.cell(r, c), (platform::Cell{' ', 0x07}));
  }
  EXPECT_TRUE(rig.cursorAt(1, 1));
  EXPECT_TRUE(rig.vm.cursorVisible());
  EXPECT_EQ(rig.vm.cursorStartLine(), 4);
}

struct ShapeCase {
  std::uint8_t mode;
  bool insert;
  std::uint8_t startLine;
  std::uint8_t endLine;
  friend void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << "mode " << int{c.mode} << (c.insert ? " insert" : " normal");
  }
};

class CursorShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CursorShapeTest, ShowAndHideSetTheShapeWithoutMovingTheCursor) {
  const ShapeCase c = GetParam();
  ConsoleRig rig(c.mode);
  // Away from the home position, so that a shape change that also homed the cursor would be
  // noticed.
  rig.screen.locateCursor(7, 9);
  rig.screen.showCursor(c.insert);
  EXPECT_TRUE(rig.vm.cursorVisible());
  EXPECT_EQ(rig.vm.cursorStartLine(), c.startLine);
  EXPECT_EQ(rig.vm.cursorEndLine(), c.endLine);
  EXPECT_TRUE(rig.cursorAt(7, 9));
  rig.screen.hideCursor();
  EXPECT_FALSE(rig.vm.cursorVisible());
  // Hiding goes back to the normal start line and does not just add the bit to the current one:
  // after the insert shape in mode 3 the result is 26h, not 24h.
  EXPECT_EQ(rig.vm.cursorStartLine(), rig.screen.cursorStartLine() | 0x20);
  EXPECT_EQ(rig.vm.cursorEndLine(), c.endLine);
  EXPECT_TRUE(rig.cursorAt(7, 9));
}

INSTANTIATE_TEST_SUITE_P(ColourAndMonochrome, CursorShapeTest,
                         ::testing::Values(ShapeCase{3, false, 6, 7}, ShapeCase{3, true, 4, 7},
                                           ShapeCase{7, false, 11, 12}, ShapeCase{7, true, 4, 12}),
                         [](const ::testing::TestParamInfo<ShapeCase>& test) {
                           return test_names::numbered("Mode", int{test.param.mode}) +
                                  (test.param.insert ? "Insert" : "Normal");
                         });

struct LocateCase {
  std::uint8_t mode;
  // Signed 16-bit values, so that zero and negative positions reach the check as they are and are
  // not wrapped into valid ones beforehand.
  std::int16_t row;
  std::int16_t column;
  bool accepted;
  friend void PrintTo(const LocateCase& c, std::ostream* os) {
    *os << "mode " << int{c.mode} << " at " << c.row << "," << c.column;
  }
};

class LocateCursorTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateCursorTest, MovesOnlyToCellsOfTheScreen) {
  const LocateCase c = GetParam();
  ConsoleRig rig(c.mode);
  // A known position to start from, which a refused move has to leave as it is.
  rig.screen.locateCursor(3, 4);
  const auto before = rig.snapshot();
  if (c.accepted) {
    rig.screen.locateCursor(c.row, c.column);
    EXPECT_TRUE(rig.cursorAt(c.row, c.column));
  } else {
    // The exception is caught by hand because its code matters too: a position outside the screen
    // must give error 5.
    try {
      rig.screen.locateCursor(c.row, c.column);
      ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code, 5);
    }
    EXPECT_TRUE(rig.cursorAt(3, 4));
  }
  // This must hold after an accepted move as well, so the snapshot cannot include the cursor's
  // position. It shows that moving the cursor changes nothing else that it records.
  EXPECT_EQ(rig.snapshot(), before);
  EXPECT_FALSE(rig.vm.cursorVisible());
}

// Rows run from 1 to 25 and columns from 1 to the mode's width, so column 41 is refused in mode 1
// although an 80-column mode has it. Row 25 is accepted, and zero is an error like any other value
// out of range.
INSTANTIATE_TEST_SUITE_P(
    Edges, LocateCursorTest,
    ::testing::Values(LocateCase{3, 0, 15, false}, LocateCase{3, 26, 1, false},
                      LocateCase{3, 20, 81, false}, LocateCase{1, 20, 41, false},
                      LocateCase{3, 20, 0, false}, LocateCase{3, -1, 15, false},
                      LocateCase{3, 20, -1, false}, LocateCase{3, -32768, -32768, false},
                      LocateCase{3, 25, 1, true}, LocateCase{3, 20, 15, true},
                      LocateCase{3, 1, 80, true}, LocateCase{1, 25, 40, true}),
    [](const ::testing::TestParamInfo<LocateCase>& test) {
      return test_names::numbered("Mode", int{test.param.mode}) +
             test_names::numbered("Row", test.param.row) +
             test_names::numbered("Column", test.param.column);
    });

struct RestoreCase {
  bool equipmentChanged;
  bool normalEnd;
  // What the case must lead to. It follows equipmentChanged alone; normalEnd is varied to show
  // that it makes no difference here.
  bool modeSetAgain;
  friend void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << (c.equipmentChanged ? "changed" : "unchanged")
        << (c.normalEnd ? " normal" : " abnormal");
  }
};

class RestoreScreenTest : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreScreenTest, SetsTheModeAgainOnlyWhenTheEquipmentChanged) {
  const RestoreCase c = GetParam();
  ConsoleRig rig;
  rig.screen.locateCursor(10, 5);
  rig.screen.writeScreenText("last words");
  rig.screen.restoreScreen(c.equipmentChanged, c.normalEnd);
  // The mode the screen reports is the startup mode either way, whether or not it was set again.
  EXPECT_EQ(rig.screen.mode(), rig.screen.startupMode());
  if (c.modeSetAgain) {
    // The first set comes from the rig's setup and the second from the restore. Setting a mode
    // blanks the screen and homes the cursor, which is why the text is gone.
    EXPECT_EQ(rig.vm.modeSets(), 2);
    EXPECT_EQ(rig.vm.rowText(10), "");
    EXPECT_TRUE(rig.cursorAt(1, 1));
  } else {
    EXPECT_EQ(rig.vm.modeSets(), 1);
    // Without a mode set the last output stays readable. The text starts at column 5, after four
    // blanks, and its ten characters leave the cursor at column 15.
    EXPECT_EQ(rig.vm.rowText(10), "    last words");
    EXPECT_TRUE(rig.cursorAt(10, 15));
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothKinds, RestoreScreenTest,
    ::testing::Values(RestoreCase{false, false, false}, RestoreCase{false, true, false},
                      RestoreCase{true, false, true}, RestoreCase{true, true, true}),
    [](const ::testing::TestParamInfo<RestoreCase>& test) {
      return std::string(test.param.equipmentChanged ? "Changed" : "Unchanged") +
             (test.param.normalEnd ? "NormalEnd" : "AbnormalEnd");
    });

}  // namespace
}  // namespace tarvelin::test

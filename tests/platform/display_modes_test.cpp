// The display-mode table as both machines and the console read it: for each mode the program
// may find at start, the text mode it sets and the columns the screen then has.

#include "platform/display_modes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/console_rig.h"
#include "host/terminal/host_fakes.h"
#include "host/terminal/terminal_video.h"

namespace tarvelin::test {
namespace {

struct ModeCase {
  const char* name;
  std::uint8_t found;
  std::uint8_t set;
  int columns;
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class DisplayModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DisplayModeTest, TheTableGivesTheTextModeOfTheSameWidth) {
  const ModeCase& c = GetParam();
  EXPECT_EQ(platform::textModeFor(c.found), c.set);
  EXPECT_EQ(platform::columnsOfMode(c.set), c.columns);
  EXPECT_EQ(platform::columnsOfMode(c.found), c.columns);
}

// Both machines give a mode that is set its columns, graphics modes included.
TEST_P(DisplayModeTest, SettingTheFoundModeGivesItsColumnsOnBothMachines) {
  const ModeCase& c = GetParam();
  platform::VirtualMachine vm;
  vm.video().setVideoMode(c.found);
  EXPECT_EQ(vm.columns(), c.columns);

  host::testing::FakeClock clock;
  host::testing::FakeEvents events;
  host::testing::RecordingRenderer renderer;
  host::TerminalVideo video(renderer, clock, events, 3);
  video.setVideoMode(c.found);
  EXPECT_EQ(video.display().columns(), c.columns);
}

// A screen of `columns` columns: a row of that many characters fills it and the cursor
// wraps, and the last column is one locateCursor takes.
void expectAClearedScreenOf(TextScreen& screen, int columns) {
  EXPECT_EQ(screen.width(), columns);
  screen.locateCursor(1, static_cast<std::int16_t>(columns));
  EXPECT_THROW(screen.locateCursor(1, static_cast<std::int16_t>(columns + 1)), RuntimeError);
  screen.setCursor({3, 1});
  screen.writeScreenText(std::string(static_cast<std::size_t>(columns), 'w'));
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{4, 1}));
}

TEST_P(DisplayModeTest, TheConsoleOnTheVirtualMachineRunsOnAClearedTextScreen) {
  const ModeCase& c = GetParam();
  ConsoleRig rig(c.found);
  EXPECT_EQ(rig.vm.videoMode(), c.set);
  EXPECT_EQ(rig.vm.columns(), c.columns);
  expectAClearedScreenOf(rig.screen, c.columns);
  EXPECT_EQ(rig.vm.rowText(3), std::string(static_cast<std::size_t>(c.columns), 'w'));
  for (int row : {1, 2, 4, 25}) EXPECT_EQ(rig.vm.rowText(row), "") << row;
}

TEST_P(DisplayModeTest, TheConsoleOnTheHostDisplayRunsOnAClearedTextScreen) {
  const ModeCase& c = GetParam();
  host::testing::FakeClock clock;
  host::testing::FakeEvents events;
  host::testing::RecordingRenderer renderer;
  host::TerminalVideo video(renderer, clock, events, c.found);
  // What the display held before the program set its mode.
  video.setCursorPosition(1, 0);
  video.writeCharRun(1, 0, bytesOf("x"), 0x07);
  // The console's other parts stay on a machine of their own; only the screen is the host's.
  platform::VirtualMachine spare;
  BreakFlag breakFlag;
  FakeFrame frame(breakFlag);
  Tones tones(spare.sound(), breakFlag, frame);
  Printing printing;
  TextScreen screen(video, tones, printing);
  screen.initScreen();
  screen.clearScreen();
  EXPECT_EQ(video.display().mode(), c.set);
  EXPECT_EQ(video.display().columns(), c.columns);
  expectAClearedScreenOf(screen, c.columns);
  video.flush();
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < c.columns; ++column) {
      ASSERT_EQ(renderer.shown.cell(row, column).code, row == 2 ? 'w' : ' ')
          << row << "," << column;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, DisplayModeTest,
    ::testing::Values(ModeCase{"Text40", 0, 0, 40}, ModeCase{"Text40Colour", 1, 1, 40},
                      ModeCase{"Text80", 2, 2, 80}, ModeCase{"Text80Colour", 3, 3, 80},
                      ModeCase{"Graphics320Colour", 4, 0, 40},
                      ModeCase{"Graphics320NoColour", 5, 0, 40}, ModeCase{"Graphics640", 6, 2, 80},
                      ModeCase{"Monochrome", 7, 7, 80}, ModeCase{"OutsideTheTable", 9, 3, 80}),
    CaseName());

}  // namespace
}  // namespace tarvelin::test

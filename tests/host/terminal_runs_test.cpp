/*
 * Checks three things that keep frequent calls cheap: a run of cells must equal the same cells
 * written singly, video changes must reach the terminal within a bounded number of calls, and key
 * tests made between other work must not look at the terminal each time. The run tests compare two
 * displays prepared alike. The video and keyboard tests use a fake clock that they advance
 * themselves, and count renders and looks in the fakes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "host_fakes.h"
#include "platform/host/terminal/terminal_keyboard.h"
#include "platform/host/terminal/terminal_video.h"
#include "platform/host/terminal/text_display.h"

namespace tarvelin::host {
namespace {

using namespace tarvelin::host::testing;

// A run of cells must leave the display as the same cells written one by one, each after a
// move of the cursor to it, and must mark as changed only what the cells changed.
struct RunCase {
  std::string name;
  std::uint8_t mode;
  int column;
  std::string before;  // what the row held
  std::string codes;
};

class DisplayRunTest : public ::testing::TestWithParam<RunCase> {};

// The cursor must already stand at the given row and column, since write takes no position. The
// move after the last code may ask for a column past the row end, and a run has to leave the
// cursor where that move leaves it.
void writeOneByOne(TextDisplay& display, int row, int column, const std::string& codes) {
  for (char code : codes) {
    display.write(static_cast<std::uint8_t>(code), 0x07);
    display.setCursorPosition(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(++column));
  }
}

TEST_P(DisplayRunTest, LeavesWhatCellByCellLeaves) {
  const RunCase& c = GetParam();
  constexpr int kRow = 6;
  TextDisplay run;
  TextDisplay single;
  for (TextDisplay* display : {&run, &single}) {
    display->setMode(c.mode);
    display->setCursorPosition(kRow, 0);
    writeOneByOne(*display, kRow, 0, c.before);
    display->setCursorPosition(kRow, static_cast<std::uint8_t>(c.column));
    // Clearing comes last, so the earlier text and the starting cursor are the baseline; the empty
    // run can then show that nothing changed.
    display->clearChanges();
  }
  const std::vector<std::uint8_t> codes(c.codes.begin(), c.codes.end());
  run.writeRun(codes, 0x07);
  writeOneByOne(single, kRow, c.column, c.codes);

  for (int row = 0; row < TextDisplay::kRows; ++row) {
    // Going to kMaxColumns rather than the width of the mode also compares the cells beyond column
    // 39 in mode 1, where a run past the row end could have strayed.
    for (int column = 0; column < TextDisplay::kMaxColumns; ++column) {
      ASSERT_EQ(run.cell(row, column), single.cell(row, column)) << row << "," << column;
    }
    EXPECT_EQ(run.rowChanged(row), single.rowChanged(row)) << row;
  }
  EXPECT_EQ(run.cursorRow(), single.cursorRow());
  EXPECT_EQ(run.cursorColumn(), single.cursorColumn());
  EXPECT_EQ(run.cursorChanged(), single.cursorChanged());
}

// The cases put the difference at chosen offsets. In "Printing line #10 " the 1 is at offset 15,
// the last of the second eight codes, and the 0 is at offset 16, in the two left over after them.
INSTANTIATE_TEST_SUITE_P(
    Runs, DisplayRunTest,
    ::testing::Values(
        RunCase{"NewText", 3, 14, "", "Printing line #10 "},
        RunCase{"SameTextAgain", 3, 14, "              Printing line #10 ", "Printing line #10 "},
        RunCase{"PartlyTheSame", 3, 0, "abcdef", "abcXef"},
        RunCase{"OneChangeInTheSecondEight", 3, 0, "Printing line #10 ", "Printing line #20 "},
        RunCase{"OneChangeInTheTail", 3, 0, "Printing line #10 ", "Printing line #1X "},
        RunCase{"UpToTheLastCell", 3, 70, "", "0123456789"},
        RunCase{"PastTheRowEnd", 1, 35, "", "0123456789"}, RunCase{"Empty", 3, 5, "xyz", ""}),
    CaseName());

class TerminalVideoRunTest : public ::testing::Test {
 protected:
  TerminalVideoRunTest() : video(renderer, clock, events, 3) {}

  FakeClock clock;
  FakeEvents events;
  RecordingRenderer renderer;
  TerminalVideo video;
};

TEST_F(TerminalVideoRunTest, ARunIsOneCallThatServicesSignalsOnce) {
  const std::vector<std::uint8_t> codes{'a', 'b', 'c'};
  video.setCursorPosition(2, 4);
  video.writeCharRun(2, 4, codes, 0x07);
  // The cursor move is one call and the run of three cells another, so both counts are 2, not 4.
  EXPECT_EQ(events.serviced, 2);
  EXPECT_EQ(events.activityCount, 2u);
  EXPECT_EQ(video.display().cell(2, 6).code, 'c');
  EXPECT_EQ(video.display().cursorColumn(), 7);
}

TEST_F(TerminalVideoRunTest, AFrameDueGoesOutWithinSixteenChanges) {
  video.flush();
  const int before = renderer.renders;
  clock.advance(1s);
  const std::vector<std::uint8_t> one{'x'};
  video.writeCharRun(0, 0, one, 0x07);
  EXPECT_EQ(renderer.renders, before + 1);
  // Changes right after a frame wait for the next one; once it is due, it goes out within
  // the sixteen changes after the clock was last asked.
  clock.advance(kFrameInterval);
  int changes = 0;
  // The limit of 100 ends the loop if no frame goes out. Each move goes to another column, so each
  // one is a real change.
  while (renderer.renders == before + 1 && changes < 100) {
    video.setCursorPosition(1, static_cast<std::uint8_t>(changes % 80));
    ++changes;
  }
  EXPECT_EQ(renderer.renders, before + 2);
  EXPECT_LE(changes, 16);
}

class BusyKeyTest : public ::testing::Test {
 protected:
  BusyKeyTest() : input(clock), keyboard(input, clock, events, {}, timing) {}

  FakeClock clock;
  FakeEvents events;
  FakeInput input;
  // The tests below rely on the 1ms: advancing the clock by that much lets a busy key test look at
  // the terminal again.
  KeyboardTiming timing{100ms, 30ms, 1ms};
  TerminalKeyboard keyboard;
};

TEST_F(BusyKeyTest, TestsBetweenOtherWorkLookAtTheTerminalOncePerInterval) {
  for (int line = 0; line < 50; ++line) {
    // Activity noted before each test marks the program as busy. With the clock standing still,
    // all fifty tests share the first look.
    events.noteActivity();
    EXPECT_FALSE(keyboard.keyAvailable());
  }
  EXPECT_EQ(input.looks, 1);
  // A key typed meanwhile is seen at the first test once the interval has passed.
  input.arrive("x");
  events.noteActivity();
  EXPECT_FALSE(keyboard.keyAvailable());
  clock.advance(1ms);
  events.noteActivity();
  EXPECT_TRUE(keyboard.keyAvailable());
  EXPECT_EQ(input.looks, 2);
  EXPECT_EQ(keyboard.readKey(), (platform::KeyPair{'x', 0x2D}));
}

TEST_F(BusyKeyTest, KeysAlreadyTakenInComeOnePerTest) {
  events.noteActivity();
  input.arrive("abx");
  // This test takes in all three keys and removes none. The clock never moves afterwards, so the
  // later tests must be answered from the keys already held.
  EXPECT_TRUE(keyboard.keyAvailable());
  for (char expected : std::string("abx")) {
    events.noteActivity();
    ASSERT_TRUE(keyboard.keyAvailable());
    EXPECT_EQ(keyboard.readKey().character, expected);
  }
  events.noteActivity();
  EXPECT_FALSE(keyboard.keyAvailable());
}

TEST_F(BusyKeyTest, TestsWithNothingElseHappeningLookEveryTime) {
  EXPECT_FALSE(keyboard.keyAvailable());
  input.arrive("q");
  // No activity was noted since the last test, so this one looks again at once, although no time
  // has passed.
  EXPECT_TRUE(keyboard.keyAvailable());
  EXPECT_EQ(input.looks, 2);
}

}  // namespace
}  // namespace tarvelin::host

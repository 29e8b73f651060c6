#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "case_names.h"
#include "host_fakes.h"
#include "host/terminal/terminal_keyboard.h"
#include "host/terminal/terminal_video.h"
#include "host/terminal/text_display.h"

namespace tarvelin::host {
namespace {

using namespace tarvelin::host::testing;

// A run of cells must leave the display as the same cells written one by one, each after a
// move of the cursor to it, and must mark as changed only what the cells changed.
struct RunCase {
  std::string name;
  std::uint8_t mode;
  int column;
  std::string before;  // what the row held, in the normal attribute
  std::string codes;
  std::uint8_t attribute = 0x07;  // of the run
  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class DisplayRunTest : public ::testing::TestWithParam<RunCase> {};

void writeOneByOne(TextDisplay& display, int row, int column, const std::string& codes,
                   std::uint8_t attribute = 0x07) {
  for (char code : codes) {
    display.write(static_cast<std::uint8_t>(code), attribute);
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
    display->clearChanges();
  }
  const std::vector<std::uint8_t> codes(c.codes.begin(), c.codes.end());
  run.writeRun(codes, c.attribute);
  writeOneByOne(single, kRow, c.column, c.codes, c.attribute);

  for (int row = 0; row < TextDisplay::kRows; ++row) {
    for (int column = 0; column < TextDisplay::kMaxColumns; ++column) {
      ASSERT_EQ(run.cell(row, column), single.cell(row, column)) << row << "," << column;
    }
    EXPECT_EQ(run.rowChanged(row), single.rowChanged(row)) << row;
  }
  EXPECT_EQ(run.cursorRow(), single.cursorRow());
  EXPECT_EQ(run.cursorColumn(), single.cursorColumn());
  EXPECT_EQ(run.cursorChanged(), single.cursorChanged());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DisplayRunTest,
    ::testing::Values(
        RunCase{"NewText", 3, 14, "", "Printing line #10 "},
        RunCase{"SameTextAgain", 3, 14, "              Printing line #10 ", "Printing line #10 "},
        RunCase{"PartlyTheSame", 3, 0, "abcdef", "abcXef"},
        RunCase{"OneChangeInTheSecondEight", 3, 0, "Printing line #10 ", "Printing line #20 "},
        RunCase{"OneChangeInTheTail", 3, 0, "Printing line #10 ", "Printing line #1X "},
        RunCase{"UpToTheLastCell", 3, 70, "", "0123456789"},
        RunCase{"PastTheRowEnd", 1, 35, "", "0123456789"}, RunCase{"Empty", 3, 5, "xyz", ""},
        // Runs of four to seven cells go in two overlapping groups of four, longer ones in
        // groups of eight and an overlapping last group: a change in a cell that only one
        // group covers must count.
        RunCase{"ThreeOneChanged", 3, 0, "abc", "aXc"},
        RunCase{"FourTheSame", 3, 4, "    abcd", "abcd"},
        RunCase{"FourTheLastChanged", 3, 0, "abcd", "abcX"},
        RunCase{"FiveTheFirstChanged", 3, 0, "abcde", "Xbcde"},
        RunCase{"SevenTheMiddleChanged", 3, 0, "abcdefg", "abcXefg"},
        RunCase{"SevenTheLastChanged", 3, 0, "abcdefg", "abcdefX"},
        RunCase{"SevenTheSame", 3, 2, "  abcdefg", "abcdefg"},
        RunCase{"EightTheFirstChanged", 3, 0, "abcdefgh", "Xbcdefgh"},
        RunCase{"NineTheFirstChanged", 3, 0, "abcdefghi", "Xbcdefghi"},
        RunCase{"NineTheLastChanged", 3, 0, "abcdefghi", "abcdefghX"},
        RunCase{"SixteenTheSame", 3, 0, "abcdefghijklmnop", "abcdefghijklmnop"},
        RunCase{"SeventeenTheLastChanged", 3, 0, "abcdefghijklmnopq", "abcdefghijklmnopX"},
        RunCase{"TheWholeRowTheLastChanged", 3, 0, std::string(80, 'a'),
                std::string(79, 'a') + "b"},
        RunCase{"OnlyTheAttributeChanged", 3, 0, "abcdefghij", "abcdefghij", 0x1F},
        RunCase{"OnlyTheAttributeOfFiveChanged", 3, 0, "abcde", "abcde", 0x70}),
    test_names::CaseName());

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
  EXPECT_EQ(events.serviced, 2);
  EXPECT_EQ(events.activity(), 2u);
  EXPECT_EQ(video.display().cell(2, 6).code, 'c');
  EXPECT_EQ(video.display().cursorColumn(), 7);
}

// Cursor moves to one cell after another, each after `perChange`; how many it took until a
// frame went out (at most `limit`).
int changesUntilAFrame(TerminalVideo& video, const RecordingRenderer& renderer, FakeClock& clock,
                       std::chrono::nanoseconds perChange, int limit = 1000) {
  const int before = renderer.renders;
  for (int changes = 1; changes <= limit; ++changes) {
    clock.advance(perChange);
    video.setCursorPosition(1, static_cast<std::uint8_t>(changes % 80));
    if (renderer.renders != before) return changes;
  }
  return limit + 1;
}

TEST_F(TerminalVideoRunTest, AFrameDueAfterAQuietSpellGoesOutAtTheFirstChange) {
  video.flush();
  clock.advance(1s);
  EXPECT_EQ(changesUntilAFrame(video, renderer, clock, 0ms), 1);
  // Changes right after a frame wait for the next one.
  EXPECT_GT(changesUntilAFrame(video, renderer, clock, 0ms, 500), 500);
}

TEST_F(TerminalVideoRunTest, QuickChangesAskTheClockAtEvery64th) {
  video.flush();
  constexpr int kChanges = 6400;
  const int readsBefore = clock.coarseReads;
  EXPECT_GT(changesUntilAFrame(video, renderer, clock, 0ms, kChanges), kChanges);
  // The first two changes read the clock, and find the second quick.
  const int reads = clock.coarseReads - readsBefore;
  EXPECT_GE(reads, kChanges / 64);
  EXPECT_LE(reads, kChanges / 64 + 2);
}

// A frame that falls due while quick changes run goes out within 64 changes.
TEST_F(TerminalVideoRunTest, AFrameDueDuringQuickChangesGoesOutWithin64Changes) {
  video.flush();
  constexpr auto kPerChange = 10us;
  const int dueAt = static_cast<int>(kFrameInterval / kPerChange) + 1;
  const int changes = changesUntilAFrame(video, renderer, clock, kPerChange, 5000);
  EXPECT_GE(changes, dueAt);
  EXPECT_LE(changes, dueAt + 64);
  // A quiet spell after that frame, with no wait to flush the screen: the first change after
  // it goes out at once.
  clock.advance(1s);
  EXPECT_EQ(changesUntilAFrame(video, renderer, clock, 0ms), 1);
}

// Changes more than a sixteenth of a frame apart have the clock asked at each, so every frame
// goes out at the first change after it falls due.
TEST_F(TerminalVideoRunTest, SlowChangesGetEachFrameAtTheFirstChangeItIsDue) {
  video.flush();
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_EQ(changesUntilAFrame(video, renderer, clock, 2ms), 9) << frame;
  }
}

// Each case runs twice: with every test acting on signals, and on the host's way, where a
// flag says when there are any, so that the usual test between other work is a count alone.
class BusyKeyTest : public ::testing::TestWithParam<bool> {
 protected:
  BusyKeyTest() : input(clock), keyboard(input, clock, events, {}, timing) {
    if (GetParam()) events.watch(pending);
  }

  FakeClock clock;
  FakeEvents events;
  FakeInput input;
  KeyboardTiming timing{100ms, 30ms, 1ms};
  TerminalKeyboard keyboard;
  std::atomic<bool> pending{false};
};

// Tests between other work until one finds a key, each after `perTest` has passed; how many
// it took (at most `limit`).
int testsUntilAKey(TerminalKeyboard& keyboard, FakeEvents& events, FakeClock& clock,
                   std::chrono::nanoseconds perTest, int limit = 100) {
  for (int tests = 1; tests <= limit; ++tests) {
    events.noteActivity();
    clock.advance(perTest);
    if (keyboard.keyAvailable()) return tests;
  }
  return limit + 1;
}

TEST_P(BusyKeyTest, TestsBetweenOtherWorkLookAtTheTerminalOncePerInterval) {
  for (int line = 0; line < 50; ++line) {
    events.noteActivity();
    EXPECT_FALSE(keyboard.keyAvailable());
  }
  EXPECT_EQ(input.looks, 1);
  // A key typed meanwhile waits while the interval has not passed, and is seen once it has,
  // within the tests that may go by without a look at the clock.
  input.arrive("x");
  EXPECT_GT(testsUntilAKey(keyboard, events, clock, 0ms, 50), 50);
  clock.advance(1ms);
  EXPECT_LE(testsUntilAKey(keyboard, events, clock, 0ms),
            static_cast<int>(timing.busyTestsPerClockRead));
  EXPECT_EQ(input.looks, 2);
  EXPECT_EQ(keyboard.readKey(), (platform::KeyPair{'x', 0x2D}));
}

TEST_P(BusyKeyTest, FastTestsReadTheClockAtEveryFewTests) {
  constexpr int kTests = 800;
  for (int line = 0; line < kTests; ++line) {
    events.noteActivity();
    EXPECT_FALSE(keyboard.keyAvailable());
  }
  // The first two tests read the clock, and find the second quick.
  const int perRead = static_cast<int>(timing.busyTestsPerClockRead);
  EXPECT_GE(clock.coarseReads, kTests / perRead);
  EXPECT_LE(clock.coarseReads, kTests / perRead + 2);
}

TEST_P(BusyKeyTest, TestsAnIntervalApartLookAtEachOne) {
  for (int line = 0; line < 20; ++line) {
    events.noteActivity();
    clock.advance(1ms);
    EXPECT_FALSE(keyboard.keyAvailable());
  }
  EXPECT_EQ(input.looks, 20);
  input.arrive("q");
  EXPECT_EQ(testsUntilAKey(keyboard, events, clock, 1ms), 1);
}

// Lines that suddenly take long (a printer that slows down) hold a key back for no more than
// the tests that were to pass before the next read of the clock, and from then on every test
// looks.
TEST_P(BusyKeyTest, AfterFastTestsSlowOnesHoldAKeyBackForAFewTestsAtMost) {
  for (int line = 0; line < 100; ++line) {
    events.noteActivity();
    keyboard.keyAvailable();
  }
  input.arrive("q");
  EXPECT_LE(testsUntilAKey(keyboard, events, clock, 10ms),
            static_cast<int>(timing.busyTestsPerClockRead));
  EXPECT_EQ(keyboard.readKey().character, 'q');
  EXPECT_FALSE(keyboard.keyAvailable());
  for (int line = 0; line < 3; ++line) {
    events.noteActivity();
    clock.advance(10ms);
    EXPECT_FALSE(keyboard.keyAvailable());
  }
  input.arrive("r");
  EXPECT_EQ(testsUntilAKey(keyboard, events, clock, 10ms), 1);
}

TEST_P(BusyKeyTest, TheFirstTestBetweenOtherWorkAfterAWaitLooks) {
  for (int line = 0; line < 50; ++line) {
    events.noteActivity();
    keyboard.keyAvailable();
  }
  // Nothing else happening: the test sleeps, and the fake wait lets its time pass.
  EXPECT_FALSE(keyboard.keyAvailable());
  ASSERT_FALSE(input.waits.empty());
  input.arrive("w");
  EXPECT_EQ(testsUntilAKey(keyboard, events, clock, 0ms), 1);
}

TEST_P(BusyKeyTest, KeysAlreadyTakenInComeOnePerTest) {
  events.noteActivity();
  input.arrive("abx");
  EXPECT_TRUE(keyboard.keyAvailable());
  for (char expected : std::string("abx")) {
    events.noteActivity();
    ASSERT_TRUE(keyboard.keyAvailable());
    EXPECT_EQ(keyboard.readKey().character, expected);
  }
  events.noteActivity();
  EXPECT_FALSE(keyboard.keyAvailable());
}

// Keys found by the look that ends a long run of fast tests are reported by every test
// after it until they are read, not only by the next look.
TEST_P(BusyKeyTest, KeysFoundAfterFastTestsAreReportedByEveryTest) {
  // Tests a tenth of the look interval apart: the clock is read at every eighth, and every
  // second read looks.
  constexpr auto kPerTest = 100us;
  EXPECT_EQ(testsUntilAKey(keyboard, events, clock, kPerTest), 101);
  input.arrive("ab");
  ASSERT_LE(testsUntilAKey(keyboard, events, clock, kPerTest),
            2 * static_cast<int>(timing.busyTestsPerClockRead));
  for (char expected : std::string("ab")) {
    events.noteActivity();
    ASSERT_TRUE(keyboard.keyAvailable());
    events.noteActivity();
    ASSERT_TRUE(keyboard.keyAvailable());
    EXPECT_EQ(keyboard.readKey().character, expected);
  }
  events.noteActivity();
  EXPECT_FALSE(keyboard.keyAvailable());
}

TEST_P(BusyKeyTest, TestsWithNothingElseHappeningLookEveryTime) {
  EXPECT_FALSE(keyboard.keyAvailable());
  input.arrive("q");
  EXPECT_TRUE(keyboard.keyAvailable());
  EXPECT_EQ(input.looks, 2);
}

// A signal that comes while tests between other work run fast is acted on by the test that
// reads the clock, within a few tests.
TEST_P(BusyKeyTest, ASignalIsActedOnWithinAFewTests) {
  for (int line = 0; line < 100; ++line) {
    events.noteActivity();
    keyboard.keyAvailable();
  }
  pending = true;
  events.onService = [this] { pending = false; };
  const int servicedBefore = events.serviced;
  int tests = 0;
  while (events.serviced == servicedBefore && tests < 100) {
    events.noteActivity();
    keyboard.keyAvailable();
    ++tests;
  }
  EXPECT_LE(tests, static_cast<int>(timing.busyTestsPerClockRead));
}

INSTANTIATE_TEST_SUITE_P(SignalFlag, BusyKeyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& flag) {
                           return flag.param ? std::string("Watched") : std::string("Always");
                         });

}  // namespace
}  // namespace tarvelin::host

#include "host/terminal/terminal_video.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "host_fakes.h"

namespace tarvelin::host {
namespace {

using namespace tarvelin::host::testing;

class TerminalVideoTest : public ::testing::Test {
 protected:
  TerminalVideoTest() : video(renderer, clock, events, 3) {}

  void writeText(int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto at = static_cast<std::uint8_t>(column + static_cast<int>(i));
      video.setCursorPosition(static_cast<std::uint8_t>(row), at);
      video.writeCharRun(static_cast<std::uint8_t>(row), at, bytesOf(text.substr(i, 1)), 0x07);
    }
  }

  std::string shownText(int row, int column, std::size_t length) const {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += static_cast<char>(renderer.shown.cell(row, column + static_cast<int>(i)).code);
    }
    return text;
  }

  FakeClock clock;
  FakeEvents events;
  RecordingRenderer renderer;
  TerminalVideo video;
};

TEST_F(TerminalVideoTest, ReportsTheModeFoundAtStartThenTheModeSet) {
  TerminalVideo forty(renderer, clock, events, 1);
  EXPECT_EQ(forty.readVideoMode(), 1);
  EXPECT_EQ(forty.display().columns(), 40);
  forty.setVideoMode(7);
  EXPECT_EQ(forty.readVideoMode(), 7);
  EXPECT_EQ(forty.display().columns(), 80);
}

// A listing updates the progress line once per printed line; thousands of updates a second
// must come to no more terminal updates than the frame rate allows.
TEST_F(TerminalVideoTest, ABurstOfUpdatesBecomesAFewTerminalUpdates) {
  constexpr int kLines = 5000;
  for (int line = 1; line <= kLines; ++line) {
    writeText(19, 14, "Printing line #" + std::to_string(line));
    clock.advance(100us);
  }
  // Half a second of updates at 60 a second, and the first one at once.
  EXPECT_LE(renderer.renders, 31);
  EXPECT_GE(renderer.renders, 29);
  video.flush();
  EXPECT_EQ(shownText(19, 14, 19), "Printing line #5000");
}

TEST_F(TerminalVideoTest, TheFirstChangeAfterAQuietSpellGoesOutAtOnce) {
  video.flush();
  const int before = renderer.renders;
  clock.advance(1s);
  writeText(0, 0, "A");
  EXPECT_EQ(renderer.renders, before + 1);
  EXPECT_EQ(shownText(0, 0, 1), "A");
}

TEST_F(TerminalVideoTest, ChangesWithinAFrameAreHeldUntilFlushed) {
  writeText(0, 0, "A");
  video.flush();
  clock.advance(1ms);
  writeText(0, 1, "BC");
  EXPECT_EQ(shownText(0, 0, 3), "A  ");
  video.flush();
  EXPECT_EQ(shownText(0, 0, 3), "ABC");
}

TEST_F(TerminalVideoTest, FlushWithNothingChangedSendsNothing) {
  video.flush();
  const int before = renderer.renders;
  video.flush();
  video.setCursorPosition(0, 0);
  video.flush();
  EXPECT_EQ(renderer.renders, before);
}

TEST_F(TerminalVideoTest, RedrawWholeInvalidatesTheTerminalAndSendsEveryRow) {
  video.flush();
  video.redrawWhole();
  EXPECT_EQ(renderer.invalidations, 1);
  EXPECT_EQ(renderer.renders, 2);
}

TEST_F(TerminalVideoTest, EveryCallCountsAsActivity) {
  video.setVideoMode(3);
  video.setCursorShape(6, 7);
  video.setCursorPosition(1, 1);
  // A move to where the cursor already stands changes nothing, but is a call all the same.
  video.setCursorPosition(1, 1);
  video.scrollUp(1, 0x07, 0, 0, 23, 79);
  video.writeCharRun(1, 1, bytesOf("x"), 0x07);
  video.readVideoMode();
  EXPECT_EQ(events.activity(), 7u);
}

// On the host, the platform's flag says when signals wait to be acted on. A change acts on
// them where it asks the clock, after the change itself, so that a redraw it causes (a
// resize) shows that change; that is at the first change after a quiet spell, and within 64
// changes while they come quickly.
class TerminalVideoSignalTest : public TerminalVideoTest {
 protected:
  TerminalVideoSignalTest() {
    events.watch(pending);
    events.onService = [this] {
      seenAtService = static_cast<char>(video.display().cell(3, 6).code);
      pending = false;
    };
  }

  std::atomic<bool> pending{false};
  char seenAtService = 0;
};

TEST_F(TerminalVideoSignalTest, NothingFlaggedNothingServiced) {
  for (int column = 0; column < 200; ++column) {
    video.setCursorPosition(3, static_cast<std::uint8_t>(column % 80));
  }
  EXPECT_EQ(events.serviced, 0);
}

TEST_F(TerminalVideoSignalTest, TheFirstChangeAfterAQuietSpellActsAfterMakingItsChange) {
  video.flush();
  clock.advance(1s);
  pending = true;
  const std::vector<std::uint8_t> codes{'a', 'b', 'c'};
  video.setCursorPosition(3, 4);
  EXPECT_EQ(events.serviced, 1);
  pending = true;
  clock.advance(1s);
  video.writeCharRun(3, 4, codes, 0x07);
  EXPECT_EQ(events.serviced, 2);
  EXPECT_EQ(seenAtService, 'c');
}

TEST_F(TerminalVideoSignalTest, QuickChangesActWithin64Changes) {
  video.flush();
  // Quick changes have the clock read at every 64th.
  for (int change = 0; change < 1000; ++change) {
    video.setCursorPosition(1, static_cast<std::uint8_t>(change % 80));
  }
  pending = true;
  int changes = 0;
  while (pending && changes < 1000) {
    video.setCursorPosition(2, static_cast<std::uint8_t>(changes % 80));
    ++changes;
  }
  EXPECT_EQ(events.serviced, 1);
  EXPECT_LE(changes, 64);
}

TEST_F(TerminalVideoSignalTest, AReadOfTheModeActsAtOnce) {
  pending = true;
  video.readVideoMode();
  EXPECT_EQ(events.serviced, 1);
  video.readVideoMode();
  EXPECT_EQ(events.serviced, 1);
}

class TerminalVideoFrameTest : public ::testing::Test {
 protected:
  TerminalVideoFrameTest() : video(renderer, clock, events, 3) {}

  FakeClock clock;
  FakeEvents events;
  RecordingRenderer renderer;
  TerminalVideo video;
};

TEST_F(TerminalVideoFrameTest, ARunIsOneCallThatServicesSignalsOnce) {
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

TEST_F(TerminalVideoFrameTest, AFrameDueAfterAQuietSpellGoesOutAtTheFirstChange) {
  video.flush();
  clock.advance(1s);
  EXPECT_EQ(changesUntilAFrame(video, renderer, clock, 0ms), 1);
  // Changes right after a frame wait for the next one.
  EXPECT_GT(changesUntilAFrame(video, renderer, clock, 0ms, 500), 500);
}

TEST_F(TerminalVideoFrameTest, QuickChangesAskTheClockAtEvery64th) {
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
TEST_F(TerminalVideoFrameTest, AFrameDueDuringQuickChangesGoesOutWithin64Changes) {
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
TEST_F(TerminalVideoFrameTest, SlowChangesGetEachFrameAtTheFirstChangeItIsDue) {
  video.flush();
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_EQ(changesUntilAFrame(video, renderer, clock, 2ms), 9) << frame;
  }
}

}  // namespace
}  // namespace tarvelin::host

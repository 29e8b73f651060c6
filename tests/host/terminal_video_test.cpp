#include "platform/host/terminal/terminal_video.h"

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
      video.setCursorPosition(static_cast<std::uint8_t>(row),
                              static_cast<std::uint8_t>(column + static_cast<int>(i)));
      video.writeCharAttribute(static_cast<std::uint8_t>(text[i]), 0x07);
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

TEST_F(TerminalVideoTest, EveryCallServicesSignalsAndCountsAsActivity) {
  video.setVideoMode(3);
  video.setCursorShape(6, 7);
  video.setCursorPosition(1, 1);
  video.scrollUp(1, 0x07, 0, 0, 23, 79);
  video.writeCharAttribute('x', 0x07);
  EXPECT_EQ(events.serviced, 5);
  EXPECT_EQ(events.activity(), 5u);
}

// On the host, the platform's flag says when signals wait to be acted on; a call acts on them
// after its own change, so a redraw it causes (a resize) shows that change.
TEST_F(TerminalVideoTest, ACallActsOnWaitingSignalsAfterItsChangeAndOnlyWhenFlagged) {
  std::atomic<bool> pending{false};
  events.watch(pending);
  video.setCursorPosition(3, 4);
  const std::vector<std::uint8_t> codes{'a', 'b'};
  video.writeCharRun(3, 4, codes, 0x07);
  EXPECT_EQ(events.serviced, 0);
  EXPECT_EQ(events.activity(), 2u);

  pending = true;
  std::string seenAtService;
  events.onService = [&] {
    seenAtService = std::string(1, static_cast<char>(video.display().cell(3, 6).code));
    pending = false;
  };
  const std::vector<std::uint8_t> more{'c'};
  video.writeCharRun(3, 6, more, 0x07);
  EXPECT_EQ(events.serviced, 1);
  EXPECT_EQ(seenAtService, "c");
  EXPECT_EQ(events.activity(), 3u);
}

}  // namespace
}  // namespace tarvelin::host

// Tones on the virtual clock: the start, the wait for a tone still sounding, the break at a
// tone start and silencing.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "case_names.h"
#include "console_rig.h"

namespace tarvelin::test {
namespace {

using platform::ToneEvent;

// Flattens each ToneEvent into a (tick, divisor) pair, so that a test can compare the whole log
// with one Log value.
std::vector<std::pair<std::uint64_t, std::uint16_t>> logOf(const ConsoleRig& rig) {
  std::vector<std::pair<std::uint64_t, std::uint16_t>> log;
  for (const ToneEvent& e : rig.vm.toneLog()) log.emplace_back(e.tick, e.divisor);
  return log;
}

using Log = std::vector<std::pair<std::uint64_t, std::uint16_t>>;

TEST(BellTest, SoundsAt800HzAndReturnsAtOnce) {
  ConsoleRig rig;
  rig.tones.ringBell();
  EXPECT_EQ(logOf(rig), (Log{{0, 1491}}));
  EXPECT_EQ(rig.vm.toneFrequencies(), (std::vector<unsigned>{800}));
  EXPECT_TRUE(rig.vm.speakerSounding());
  // The clock has not moved: ringBell returns while its tone is still sounding.
  EXPECT_EQ(rig.vm.now(), 0u);
}

TEST(BellTest, ASecondBellWaitsUntilTheFirstHasEnded) {
  ConsoleRig rig;
  rig.tones.ringBell();
  rig.tones.ringBell();
  // The second call waits out the 128 ticks of the first tone. No entry with divisor 0 lies
  // between the two, so the speaker is not switched off when one tone follows directly on another.
  EXPECT_EQ(logOf(rig), (Log{{0, 1491}, {128, 1491}}));
  EXPECT_EQ(rig.vm.now(), 128u);
}

TEST(BellTest, ABellAfterTheFirstHasEndedStartsAtOnceFromSilence) {
  ConsoleRig rig;
  rig.tones.ringBell();
  rig.vm.advanceClock(300);
  rig.tones.ringBell();
  EXPECT_EQ(rig.vm.now(), 300u);
  const Log log = logOf(rig);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].second, 0);  // the speaker went off in between
  EXPECT_EQ(log[2], (std::pair<std::uint64_t, std::uint16_t>{300, 1491}));
}

struct ToneCase {
  std::uint16_t frequency;
  std::uint16_t duration;
  std::uint16_t divisor;
  friend void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.frequency << " Hz"; }
};

class StartToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(StartToneTest, DividesTheTimerInputAndLastsItsDuration) {
  const ToneCase c = GetParam();
  ConsoleRig rig;
  rig.tones.startTone(c.frequency, c.duration);
  // The duration shows only through this second call, whose start tick is the end of the first
  // tone.
  rig.tones.startTone(c.frequency, c.duration);
  EXPECT_EQ(logOf(rig), (Log{{0, c.divisor}, {c.duration, c.divisor}}));
}

// The divisor is 1193180 / frequency with the fraction dropped: 1193180 / 19 = 62798.9 gives
// 62798. For 18 Hz the quotient 66287 does not fit in 16 bits, so the expected divisor is the
// largest one, 65535; frequency 0, which has no quotient, gets the same.
INSTANTIATE_TEST_SUITE_P(Frequencies, StartToneTest,
                         ::testing::Values(ToneCase{800, 128, 1491}, ToneCase{1000, 32, 1193},
                                           ToneCase{500, 32, 2386}, ToneCase{19, 5, 62798},
                                           ToneCase{18, 5, 65535}, ToneCase{0, 5, 65535}),
                         [](const ::testing::TestParamInfo<ToneCase>& test) {
                           return test_names::numbered("Hertz", test.param.frequency);
                         });

TEST(ToneBreakTest, APendingBreakAtATonesStartEndsTheProgramWithoutTheTone) {
  ConsoleRig rig;
  rig.breakFlag.set();
  EXPECT_THROW(rig.tones.ringBell(), BreakTermination);
  // The throw uses the break up, so it cannot end anything a second time.
  EXPECT_FALSE(rig.breakFlag.pending());
  EXPECT_TRUE(rig.vm.toneLog().empty());
}

TEST(ToneBreakTest, ABreakNoticedAfterTheWaitSilencesTheSpeaker) {
  ConsoleRig rig;
  rig.tones.ringBell();
  // Set while the first tone still sounds, so the second ringBell must both end the program and
  // switch that tone off. The frequency list below still holds one 800, as the second tone never
  // starts.
  rig.breakFlag.set();
  EXPECT_THROW(rig.tones.ringBell(), BreakTermination);
  EXPECT_FALSE(rig.vm.speakerSounding());
  EXPECT_EQ(rig.vm.toneFrequencies(), (std::vector<unsigned>{800}));
}

TEST(ToneBreakTest, ABellInPrintedTextEndsTheProgramOnAPendingBreak) {
  ConsoleRig rig;
  rig.breakFlag.set();
  rig.screen.beginScreenPrint();
  // The literal is in two pieces because "\x07b" would be read as the single character 0x7B.
  EXPECT_THROW(rig.printing.printText(bytesOf("a\x07"
                                              "b"),
                                      ItemEnd::Stay),
               BreakTermination);
  // The text goes out character by character: "a" is on the screen before the bell meets the
  // break, and "b" is never reached.
  EXPECT_EQ(rig.vm.rowText(1), "a");
}

TEST(ToneBreakTest, TheBreakHandlerSilencesTheSoundingTone) {
  ConsoleRig rig;
  rig.tones.ringBell();
  rig.frame.onBreakKey();
  EXPECT_EQ(rig.keyboard.readKey().character, 0x03);  // takes the pending break
  rig.tones.ringBell();
  // Had the handler kept the first tone's remaining time, this bell would have waited until tick
  // 128.
  EXPECT_EQ(rig.vm.now(), 0u);
  EXPECT_EQ(logOf(rig), (Log{{0, 1491}, {0, 0}, {0, 1491}}));
}

TEST(StopSoundTest, SwitchesTheSpeakerOffAndDropsTheTone) {
  ConsoleRig rig;
  rig.tones.ringBell();
  rig.tones.stopSound();
  EXPECT_FALSE(rig.vm.speakerSounding());
  rig.tones.ringBell();
  EXPECT_EQ(rig.vm.now(), 0u);
  EXPECT_EQ(logOf(rig), (Log{{0, 1491}, {0, 0}, {0, 1491}}));
}

}  // namespace
}  // namespace tarvelin::test

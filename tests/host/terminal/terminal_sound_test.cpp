/*
 * Checks how elapsed time becomes fast ticks and back, when the bell rings for the speaker, and
 * how a wait sleeps until a tick. The input and the sound share one fake clock, so a pause in the
 * input moves the time that fastTicks reads. Tests steer a wait through input.onPause, then look
 * at the ticks and at what the fakes counted.
 */
#include "host/terminal/terminal_sound.h"

#include <gtest/gtest.h>

#include "host_fakes.h"

namespace tarvelin::host {
namespace {

using namespace tarvelin::host::testing;

TEST(FastTicks, CountTheTimerAtItsOwnRate) {
  EXPECT_EQ(fastTicksIn(0ns), 0u);
  EXPECT_EQ(fastTicksIn(-5ms), 0u);
  // 582.6 fast ticks a second.
  EXPECT_EQ(fastTicksIn(1s), 582u);
  // Ten seconds give 5826, not ten times 582, so the fraction of a tick must not be dropped second
  // by second.
  EXPECT_EQ(fastTicksIn(10s), 5826u);
  // One fast tick is 1716.39 microseconds.
  EXPECT_EQ(fastTicksIn(1716us), 0u);
  EXPECT_EQ(fastTicksIn(1717us), 1u);
}

TEST(FastTicks, TheTimeOfATickIsTheFirstMomentItIsReached) {
  for (std::uint64_t tick :
       {1ull, 32ull, 128ull, 582ull, 583ull, 1'000'000ull, 50'000'000'000ull}) {
    const auto at = timeOfFastTick(tick);
    EXPECT_EQ(fastTicksIn(at), tick) << tick;
    // One nanosecond earlier is still the tick before, so the time of a tick is rounded up to a
    // whole nanosecond, even for the largest tick here, some 2.7 years in.
    EXPECT_EQ(fastTicksIn(at - 1ns), tick - 1) << tick;
  }
}

class TerminalSoundTest : public ::testing::Test {
 protected:
  TerminalSoundTest() : input(clock), sound(clock, input, events, bell, false) {}

  FakeClock clock;
  FakeEvents events;
  FakeInput input;
  CountingBell bell;
  TerminalSound sound;
};

TEST_F(TerminalSoundTest, TicksStartAtZeroAndFollowTheClock) {
  EXPECT_EQ(sound.fastTicks(), 0u);
  clock.advance(1s);
  EXPECT_EQ(sound.fastTicks(), 582u);
}

TEST_F(TerminalSoundTest, TheBellRingsWhenTheSpeakerStartsNotWhenItChangesPitch) {
  sound.speakerOn(1193);
  sound.speakerOn(2386);
  EXPECT_EQ(bell.rings, 1);
  sound.speakerOff();
  sound.speakerOn(1491);
  EXPECT_EQ(bell.rings, 2);
  EXPECT_TRUE(sound.speakerSounding());
}

TEST(TerminalSoundQuiet, KeepsTheTimingButRingsNothing) {
  FakeClock clock;
  FakeEvents events;
  FakeInput input(clock);
  CountingBell bell;
  TerminalSound sound(clock, input, events, bell, true);
  sound.speakerOn(1491);
  sound.waitUntil(128);
  EXPECT_EQ(bell.rings, 0);
  EXPECT_EQ(sound.fastTicks(), 128u);
}

TEST_F(TerminalSoundTest, WaitSleepsUntilTheTickAndPreparesForTheWait) {
  sound.waitUntil(128);
  EXPECT_EQ(sound.fastTicks(), 128u);
  EXPECT_EQ(events.waitsPrepared, 1);
  ASSERT_FALSE(input.pauses.empty());
  EXPECT_EQ(input.pauses[0], timeOfFastTick(128));
}

TEST_F(TerminalSoundTest, WaitForATickAlreadyReachedReturnsAtOnce) {
  clock.advance(1s);
  sound.waitUntil(100);
  EXPECT_TRUE(input.pauses.empty());
  EXPECT_EQ(events.waitsPrepared, 0);
}

TEST_F(TerminalSoundTest, WaitGoesOnAfterASignalThatIsNoBreak) {
  int pauses = 0;
  // Returning true on the first pause only stands for a sleep cut short; breakCount stays as it
  // was, so the wait must pause again to reach tick 64.
  input.onPause = [&] { return ++pauses == 1; };
  sound.waitUntil(64);
  EXPECT_EQ(sound.fastTicks(), 64u);
  EXPECT_EQ(pauses, 2);
}

TEST_F(TerminalSoundTest, ACtrlBreakEndsTheWaitAsItStopsTheTone) {
  input.onPause = [&] {
    ++events.breakCount;
    return true;
  };
  sound.waitUntil(582);
  EXPECT_EQ(input.pauses.size(), 1u);
  EXPECT_LT(sound.fastTicks(), 582u);
}

}  // namespace
}  // namespace tarvelin::host

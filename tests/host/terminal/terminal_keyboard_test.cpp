#include "host/terminal/terminal_keyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "host_fakes.h"
#include "platform/pc_keys.h"

namespace tarvelin::host {
namespace {

using namespace tarvelin::host::testing;
using platform::extendedKey;
using platform::KeyPair;

constexpr KeyPair kEsc{0x1B, 0x01};
constexpr KeyPair kUp = extendedKey(platform::scan::kUp);

class TerminalKeyboardTest : public ::testing::Test {
 protected:
  TerminalKeyboardTest() : input(clock), keyboard(input, clock, events, {}, timing) {}

  std::vector<KeyPair> readAll() {
    std::vector<KeyPair> keys;
    while (keyboard.keyAvailable()) keys.push_back(keyboard.readKey());
    return keys;
  }

  FakeClock clock;
  FakeEvents events;
  FakeInput input;
  KeyboardTiming timing{100ms, 30ms};
  TerminalKeyboard keyboard;
};

TEST_F(TerminalKeyboardTest, TheTestLeavesTheKeyForTheRead) {
  input.arrive("x");
  EXPECT_TRUE(keyboard.keyAvailable());
  EXPECT_TRUE(keyboard.keyAvailable());
  EXPECT_EQ(keyboard.readKey(), (KeyPair{'x', 0x2D}));
  EXPECT_FALSE(keyboard.keyAvailable());
}

TEST_F(TerminalKeyboardTest, KeysOfOneReadComeOutInOrder) {
  input.arrive("a\x1b[Db\r");
  EXPECT_EQ(readAll(),
            (std::vector<KeyPair>{
                {'a', 0x1E}, extendedKey(platform::scan::kLeft), {'b', 0x30}, {0x0D, 0x1C}}));
}

TEST_F(TerminalKeyboardTest, ASequenceSplitAcrossReadsIsOneKey) {
  input.arrive("\x1b[");
  EXPECT_FALSE(keyboard.keyAvailable());
  input.arrive("1;5");
  EXPECT_FALSE(keyboard.keyAvailable());
  input.arrive("D");
  EXPECT_EQ(readAll(), (std::vector<KeyPair>{extendedKey(platform::scan::kCtrlLeft)}));
}

TEST_F(TerminalKeyboardTest, AnEscWithNothingAfterItIsTheEscKeyOnceTheDelayHasPassed) {
  // The program works between the tests (a listing), so none of them sleeps.
  input.arrive("\x1b");
  EXPECT_FALSE(keyboard.keyAvailable());
  clock.advance(99ms);
  events.noteActivity();
  EXPECT_FALSE(keyboard.keyAvailable());
  clock.advance(1ms);
  events.noteActivity();
  EXPECT_EQ(readAll(), (std::vector<KeyPair>{kEsc}));
  EXPECT_TRUE(input.waits.empty());
}

TEST_F(TerminalKeyboardTest, AnEscFollowedInTimeIsPartOfTheSequence) {
  input.arrive("\x1b");
  EXPECT_FALSE(keyboard.keyAvailable());
  clock.advance(50ms);
  input.arrive("[A");
  EXPECT_EQ(readAll(), (std::vector<KeyPair>{kUp}));
}

TEST_F(TerminalKeyboardTest, AnIdleWaitForTheRestOfASequenceEndsWhenTheDelayRunsOut) {
  input.arrive("\x1b");
  EXPECT_FALSE(keyboard.keyAvailable());
  clock.advance(90ms);
  // The second test in a row with nothing else happening waits, but only for the 10 ms left.
  EXPECT_TRUE(keyboard.keyAvailable());
  ASSERT_EQ(input.waits.size(), 1u);
  EXPECT_EQ(input.waits[0], std::optional<std::chrono::nanoseconds>(10ms));
  EXPECT_EQ(keyboard.readKey(), kEsc);
}

TEST_F(TerminalKeyboardTest, TheFirstEmptyTestReturnsAtOnce) {
  EXPECT_FALSE(keyboard.keyAvailable());
  EXPECT_TRUE(input.waits.empty());
  EXPECT_EQ(events.waitsPrepared, 0);
}

TEST_F(TerminalKeyboardTest, RepeatedEmptyTestsWithNothingElseHappeningSleepBriefly) {
  EXPECT_FALSE(keyboard.keyAvailable());
  EXPECT_FALSE(keyboard.keyAvailable());
  EXPECT_FALSE(keyboard.keyAvailable());
  EXPECT_EQ(input.waits, (std::vector<std::optional<std::chrono::nanoseconds>>{30ms, 30ms}));
  EXPECT_EQ(events.waitsPrepared, 2);
}

TEST_F(TerminalKeyboardTest, TestsBetweenOtherWorkNeverSleep) {
  for (int line = 0; line < 100; ++line) {
    events.noteActivity();
    EXPECT_FALSE(keyboard.keyAvailable());
  }
  EXPECT_TRUE(input.waits.empty());
  EXPECT_EQ(events.waitsPrepared, 0);
}

TEST_F(TerminalKeyboardTest, AKeyTypedDuringTheSleepIsReportedByThatTest) {
  EXPECT_FALSE(keyboard.keyAvailable());
  input.arriveDuringNextWait("q");
  EXPECT_TRUE(keyboard.keyAvailable());
  EXPECT_EQ(keyboard.readKey(), (KeyPair{'q', 0x10}));
}

TEST_F(TerminalKeyboardTest, ReadWithNothingTypedWaitsWithoutALimit) {
  input.arriveDuringNextWait("\t", 5s);
  EXPECT_EQ(keyboard.readKey(), (KeyPair{0x09, 0x0F}));
  EXPECT_EQ(input.waits, (std::vector<std::optional<std::chrono::nanoseconds>>{std::nullopt}));
  EXPECT_EQ(events.waitsPrepared, 1);
}

TEST_F(TerminalKeyboardTest, ReadWaitsOutTheEscapeDelayOfALoneEsc) {
  input.arrive("\x1b");
  EXPECT_EQ(keyboard.readKey(), kEsc);
  ASSERT_EQ(input.waits.size(), 1u);
  EXPECT_EQ(input.waits[0], std::optional<std::chrono::nanoseconds>(100ms));
}

TEST_F(TerminalKeyboardTest, SomethingThatIsNoKeyArrivesAsAKeyWithNoMeaning) {
  input.arrive("\x1b[15;2~\xe2\x82\xac");
  EXPECT_EQ(readAll(), (std::vector<KeyPair>{kMeaninglessKey, kMeaninglessKey}));
}

TEST_F(TerminalKeyboardTest, ATestWithNothingElseHappeningAndAReadActOnSignals) {
  input.arrive("a");
  keyboard.keyAvailable();
  keyboard.readKey();
  EXPECT_GE(events.serviced, 2);
}

TEST(TerminalKeyboardExtras, UsesTheTerminalDescriptionsOwnSequences) {
  FakeClock clock;
  FakeEvents events;
  FakeInput input(clock);
  const std::vector<KeySequence> extra{{"\x1b[209z", extendedKey(platform::scan::kF12)}};
  TerminalKeyboard keyboard(input, clock, events, extra);
  input.arrive("\x1b[209z");
  ASSERT_TRUE(keyboard.keyAvailable());
  EXPECT_EQ(keyboard.readKey(), extendedKey(platform::scan::kF12));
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

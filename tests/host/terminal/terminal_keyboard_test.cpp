#include "host/terminal/terminal_keyboard.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvelin::host

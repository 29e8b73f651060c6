// The key test, the key read and the key poll, with Ctrl-Break delivered as 03h.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_rig.h"
#include "platform/pc_keys.h"

namespace tarvelin::test {
namespace {

namespace scan = platform::scan;
using platform::KeyPair;

// Queues keys or a break on the in-memory machine, calls the keyboard and checks both the answer
// and what the call left behind. Keys wait in the machine's queue, while a break reaches the
// shared break flag through the frame's onBreakKey, so the tests look at both places. The poll
// table also compares the screen before and after the call, which would reveal an echo.
struct PollCase {
  const char* name;
  friend void PrintTo(const PollCase& c, std::ostream* os) { *os << c.name; }
  std::vector<KeyPair> keys;
  bool breakKey;
  std::string result;
};

class PollKeyTest : public ::testing::TestWithParam<PollCase> {};

TEST_P(PollKeyTest, GivesOneKeyWithoutEchoOrTheEmptyText) {
  const PollCase c = GetParam();
  ConsoleRig rig;
  rig.screen.locateCursor(12, 30);
  if (c.breakKey) rig.vm.pressBreak();
  for (const KeyPair& key : c.keys) rig.vm.pressKey(key);
  const auto before = rig.snapshot();
  const TextValue polled = rig.keyboard.pollKey();
  EXPECT_EQ(polled.toString(), c.result);
  EXPECT_EQ(rig.vm.keysLeft(), 0u);
  EXPECT_EQ(rig.snapshot(), before);
  EXPECT_TRUE(rig.cursorAt(12, 30));
  EXPECT_FALSE(rig.breakFlag.pending());
}

// An extended key polls as two characters, code 0 and the scan code. Its result is a braced list
// because a literal starting with \0 would make an empty string.
INSTANTIATE_TEST_SUITE_P(
    Keys, PollKeyTest,
    ::testing::Values(PollCase{"NoKey", {}, false, ""},
                      PollCase{"SmallX", {platform::keyPairFor('x')}, false, "x"},
                      PollCase{"CapitalX", {platform::keyPairFor('X')}, false, "X"},
                      PollCase{"F1", {platform::extendedKey(scan::kF1)}, false, {'\0', '\x3B'}},
                      PollCase{"Up", {platform::extendedKey(scan::kUp)}, false, {'\0', '\x48'}},
                      PollCase{"CtrlC", {platform::keyPairFor(0x03)}, false, "\x03"},
                      PollCase{"CtrlBreak", {}, true, "\x03"}),
    CaseName());

// The break takes no place in the queue: one key is left after the first read, and it comes next
// with its scan code.
TEST(ReadKeyTest, ABreakComesFirstAndLeavesTheQueuedKeys) {
  ConsoleRig rig;
  rig.vm.pressBreak();
  rig.vm.type("a");
  EXPECT_EQ(rig.keyboard.readKey().character, 0x03);
  EXPECT_FALSE(rig.breakFlag.pending());
  EXPECT_EQ(rig.vm.keysLeft(), 1u);
  EXPECT_EQ(rig.keyboard.readKey(), (platform::KeyPair{'a', 0x1E}));
}

TEST(ReadKeyTest, OneBreakGivesExactlyOne03h) {
  ConsoleRig rig;
  rig.vm.pressBreak();
  EXPECT_EQ(rig.keyboard.pollKey().toString(), "\x03");
  EXPECT_TRUE(rig.keyboard.pollKey().empty());
}

TEST(ReadKeyTest, ExtendedKeysKeepTheirScanCodes) {
  ConsoleRig rig;
  rig.vm.pressExtended(scan::kCtrlPgDn);
  EXPECT_EQ(rig.keyboard.readKey(), (platform::KeyPair{0, scan::kCtrlPgDn}));
}

// Asking is repeatable: q stays queued and a pending break stays pending, so a later read can
// still take them.
TEST(KeyWaitingTest, TestsWithoutRemoving) {
  ConsoleRig rig;
  EXPECT_FALSE(rig.keyboard.keyWaiting());
  rig.vm.type("q");
  EXPECT_TRUE(rig.keyboard.keyWaiting());
  EXPECT_TRUE(rig.keyboard.keyWaiting());
  EXPECT_EQ(rig.vm.keysLeft(), 1u);
  rig.breakFlag.set();
  EXPECT_TRUE(rig.keyboard.keyWaiting());
  EXPECT_TRUE(rig.breakFlag.pending());
}

TEST(PollKeyTest, RaisesOutOfStringSpaceWhenNoTextCanBeMade) {
  // The small storage is filled down to its last character, and the filler stays held through the
  // poll, so even the one-character text for x has to fail.
  ConsoleRig rig(3, 64);
  const std::vector<TextValue> filler = rig.fillStorage();
  rig.vm.type("x");
  try {
    rig.keyboard.pollKey();
    ADD_FAILURE() << "no error raised";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, 14);
  }
}

}  // namespace
}  // namespace tarvelin::test

#include "host/terminal/terminal_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/terminal/signals.h"

namespace tarvelin::host {
namespace {

// The platform looks at what to act on only when the signal path's flag asks it to, so the
// end of the terminal's input, which no signal may announce, must raise that flag too.
TEST(TtyInput, TheEndOfInputAsksForThePlatformsAttention) {
  SignalRouter router;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "ab", 2), 2);
  ::close(fds[1]);
  TtyInput input(fds[0], router);
  std::string bytes;
  input.readReady(bytes);
  EXPECT_EQ(bytes, "ab");
  while (!input.ended()) {
    EXPECT_FALSE(router.attentionNeeded());
    input.readReady(bytes);
  }
  EXPECT_EQ(bytes, "ab");
  EXPECT_TRUE(router.attentionNeeded());
  ::close(fds[0]);
}

TEST(TtyInput, InputThatGoesOnAsksForNothing) {
  SignalRouter router;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  TtyInput input(fds[0], router);
  std::string bytes;
  input.readReady(bytes);
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  input.readReady(bytes);
  EXPECT_EQ(bytes, "x");
  EXPECT_FALSE(input.ended());
  EXPECT_FALSE(router.attentionNeeded());
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace tarvelin::host

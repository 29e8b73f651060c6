#include "host/terminal/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "host/terminal/text_display.h"

namespace tarvelin::host {
namespace {

bool woken(int fd) {
  pollfd probe{fd, POLLIN, 0};
  return ::poll(&probe, 1, 0) == 1;
}

class CountingHandlers final : public platform::InterruptHandlers {
 public:
  void onBreakKey() noexcept override { breaks.fetch_add(1); }
  void onCriticalError(std::uint8_t) override { throw 1; }
  void onDivideError() override { throw 1; }
  void onOverflowTrap() override { throw 1; }
  void onTimerTick() override {}
  std::atomic<int> breaks{0};
};

TEST(SignalRouter, InterruptReachesTheBreakHandlerAndWakesTheWait) {
  SignalRouter router;
  CountingHandlers handlers;
  router.setBreakHandler(&handlers);
  ::raise(SIGINT);
  EXPECT_EQ(handlers.breaks.load(), 1);
  EXPECT_EQ(router.breaks(), 1u);
  EXPECT_TRUE(woken(router.wakeFd()));
}

TEST(SignalRouter, InterruptWithoutHandlersIsOnlyCounted) {
  SignalRouter router;
  CountingHandlers handlers;
  router.setBreakHandler(&handlers);
  router.setBreakHandler(nullptr);
  ::raise(SIGINT);
  EXPECT_EQ(handlers.breaks.load(), 0);
  EXPECT_EQ(router.breaks(), 1u);
}

TEST(SignalRouter, TheFirstTerminationSignalIsKept) {
  SignalRouter router;
  EXPECT_EQ(router.terminationSignal(), 0);
  ::raise(SIGHUP);
  ::raise(SIGTERM);
  EXPECT_EQ(router.terminationSignal(), SIGHUP);
  EXPECT_TRUE(woken(router.wakeFd()));
}

TEST(SignalRouter, ResizeSuspendAndContinueAreTakenOnce) {
  SignalRouter router;
  ::raise(SIGWINCH);
  ::raise(SIGTSTP);
  ::raise(SIGCONT);
  EXPECT_TRUE(router.takeResize());
  EXPECT_FALSE(router.takeResize());
  EXPECT_TRUE(router.takeSuspendRequest());
  EXPECT_FALSE(router.takeSuspendRequest());
  EXPECT_TRUE(router.takeContinued());
  EXPECT_FALSE(router.takeContinued());
}

// The platform looks at the other flags only when this one is set, so every signal that sets
// one of them must set it too; Ctrl-C has its own way in.
TEST(SignalRouter, EverySignalButCtrlCAsksForAttention) {
  SignalRouter router;
  ::raise(SIGINT);
  EXPECT_FALSE(router.attentionNeeded());
  for (int signal : {SIGWINCH, SIGTSTP, SIGCONT, SIGTERM}) {
    router.clearAttention();
    ::raise(signal);
    EXPECT_TRUE(router.attentionNeeded()) << signal;
  }
}

TEST(SignalRouter, GivesTheEarlierHandlersBack) {
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);
  { SignalRouter router; }
  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(before.sa_handler, after.sa_handler);
}

// A crash in a child process: the terminal's leave sequence and the last screen reach the
// output before the process dies of the signal.
TEST(SignalRouter, ACrashWritesTheLeaveSequenceAndTheScreenThenDies) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    SignalRouter router;
    TextDisplay display;
    display.setMode(3);
    display.setCursorPosition(0, 0);
    display.writeRun(0, 0, bytesOf("Z"), 0x07);
    display.setCursorPosition(1, 0);
    EmergencyRestore restore;
    restore.terminalFd = fds[1];  // no terminal: the mode change fails harmlessly
    restore.outputFd = fds[1];
    const std::string leave = "<leave>";
    std::copy(leave.begin(), leave.end(), restore.leaveSequence.begin());
    restore.leaveLength = leave.size();
    restore.display = &display;
    router.setEmergencyRestore(&restore);
    ::raise(SIGSEGV);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string output;
  char chunk[256];
  for (ssize_t got; (got = ::read(fds[0], chunk, sizeof chunk)) > 0;) output.append(chunk, got);
  ::close(fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(output, "<leave>Z\r\n");
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

}  // namespace
}  // namespace tarvelin::host

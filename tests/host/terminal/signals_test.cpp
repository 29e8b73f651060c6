#include "host/terminal/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string.h>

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

// Each signal whose default would end the process is taken as the end of the program: the
// router keeps it, asks for attention and wakes the wait, and the process lives on to end in
// order. Raised in a child, so that a signal left to its default ends only the child.
class EndingSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, IsKeptAsTheTerminationAndTheProcessLivesOn) {
  const int signal = GetParam();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SignalRouter router;
    ::raise(signal);
    const bool taken =
        router.terminationSignal() == signal && router.attentionNeeded() && woken(router.wakeFd());
    ::_exit(taken ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest,
                         ::testing::Values(SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                           SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU, SIGRTMIN,
                                           SIGRTMIN + 7, SIGRTMAX),
                         [](const auto& test) {
                           const int signal = test.param;
                           if (signal >= SIGRTMIN) return "Rt" + std::to_string(signal - SIGRTMIN);
                           return std::string(sigabbrev_np(signal));
                         });

// A broken pipe and a file over its size limit are the listing's write errors: the router
// leaves them ignored, and they end nothing.
TEST(SignalRouter, LeavesBrokenPipesAndOversizeFilesIgnored) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
    SignalRouter router;
    ::raise(SIGPIPE);
    ::raise(SIGXFSZ);
    ::_exit(router.terminationSignal() == 0 && !router.attentionNeeded() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SignalRouter, GivesTheEndingSignalsTheirEarlierHandlersBack) {
  for (const int signal : {SIGUSR1, SIGALRM, SIGRTMAX}) {
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    {
      SignalRouter router;
      struct sigaction during {};
      ::sigaction(signal, nullptr, &during);
      EXPECT_NE(during.sa_handler, before.sa_handler) << signal;
    }
    struct sigaction after {};
    ::sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << signal;
  }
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

#include "host/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "host/terminal/screen_dump.h"

namespace tarvelin::host {

namespace {

// The one piece of global state: the handlers can reach the router's state only through it.
std::atomic<SignalRouter::State*> activeState{nullptr};

constexpr std::array kRoutedSignals{SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::array kCrashSignals{SIGSEGV, SIGBUS,  SIGILL,  SIGFPE,
                                   SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};

void wake(SignalRouter::State& state) {
  const char byte = 0;
  // A full pipe already holds a wake-up, which is all that is needed.
  [[maybe_unused]] const ssize_t ignored = ::write(state.wakeWrite, &byte, 1);
}

void onRoutedSignal(int signal) {
  const int savedErrno = errno;
  if (SignalRouter::State* state = activeState.load()) {
    switch (signal) {
      case SIGINT:
        state->breaks.fetch_add(1);
        if (platform::InterruptHandlers* handlers = state->breakHandler.load()) {
          handlers->onBreakKey();
        }
        break;
      case SIGTERM:
      case SIGHUP: {
        int none = 0;
        state->termination.compare_exchange_strong(none, signal);
        break;
      }
      case SIGWINCH:
        state->resized.store(true);
        break;
      case SIGTSTP:
        state->suspendRequested.store(true);
        break;
      case SIGCONT:
        state->continued.store(true);
        break;
      default:
        break;
    }
    if (signal != SIGINT) state->attention.store(true);
    wake(*state);
  }
  errno = savedErrno;
}

void onCrashSignal(int signal) {
  if (SignalRouter::State* state = activeState.load()) {
    if (const EmergencyRestore* restore = state->emergency.load()) {
      writeAll(restore->outputFd, restore->leaveSequence.data(), restore->leaveLength);
      ::tcsetattr(restore->terminalFd, TCSANOW, &restore->shellMode);
      if (restore->display != nullptr) writeDisplayRows(restore->outputFd, *restore->display);
    }
  }
  // The signal's own action (a core dump, the exit status) follows once this handler returns.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);
}

void install(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal, &action, previous);
}

}  // namespace

// Room for the crash handler when the crash is a stack that ran out.
constexpr std::size_t kCrashStackBytes = 256 * 1024;

struct SignalRouter::Saved {
  std::array<struct sigaction, kRoutedSignals.size()> routed{};
  std::array<struct sigaction, kCrashSignals.size()> crash{};
  std::vector<char> crashStack = std::vector<char>(kCrashStackBytes);
  stack_t previousStack{};
};

SignalRouter::SignalRouter() : saved_(std::make_unique<Saved>()) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot create the signal wake-up pipe");
  }
  state_.wakeRead = pipeFds[0];
  state_.wakeWrite = pipeFds[1];
  SignalRouter::State* none = nullptr;
  if (!activeState.compare_exchange_strong(none, &state_)) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    throw std::logic_error("a second signal router");
  }
  // Restarting keeps other parts' blocking reads and writes whole; the waits here use poll,
  // which a signal always interrupts. The signals that end the program restart nothing, so
  // that no call can hold them off.
  for (std::size_t i = 0; i < kRoutedSignals.size(); ++i) {
    const int signal = kRoutedSignals[i];
    const bool ends = signal == SIGTERM || signal == SIGHUP;
    install(signal, onRoutedSignal, ends ? 0 : SA_RESTART, &saved_->routed[i]);
  }
  stack_t crashStack{};
  crashStack.ss_sp = saved_->crashStack.data();
  crashStack.ss_size = saved_->crashStack.size();
  ::sigaltstack(&crashStack, &saved_->previousStack);
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    install(kCrashSignals[i], onCrashSignal, SA_ONSTACK, &saved_->crash[i]);
  }
}

SignalRouter::~SignalRouter() {
  for (std::size_t i = 0; i < kRoutedSignals.size(); ++i) {
    ::sigaction(kRoutedSignals[i], &saved_->routed[i], nullptr);
  }
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    ::sigaction(kCrashSignals[i], &saved_->crash[i], nullptr);
  }
  ::sigaltstack(&saved_->previousStack, nullptr);
  activeState.store(nullptr);
  ::close(state_.wakeRead);
  ::close(state_.wakeWrite);
}

void SignalRouter::setBreakHandler(platform::InterruptHandlers* handlers) noexcept {
  state_.breakHandler.store(handlers);
}

void SignalRouter::setEmergencyRestore(const EmergencyRestore* restore) noexcept {
  state_.emergency.store(restore);
}

void SignalRouter::stopProcess() {
  struct sigaction ours {};
  install(SIGTSTP, SIG_DFL, 0, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigset_t before;
  ::sigprocmask(SIG_UNBLOCK, &tstp, &before);
  ::raise(SIGTSTP);
  // Continued: the shell brought the program back.
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  state_.continued.store(false);
}

}  // namespace tarvelin::host

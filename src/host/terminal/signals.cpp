#include "host/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/terminal/screen_dump.h"

namespace tarvelin::host {

namespace {

// The one piece of global state: the handlers can reach the router's state only through it.
std::atomic<SignalRouter::State*> activeState{nullptr};

// The signals the platform acts on without ending the program.
constexpr std::array kScreenSignals{SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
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
      case SIGWINCH:
        state->resized.store(true);
        break;
      case SIGTSTP:
        state->suspendRequested.store(true);
        break;
      case SIGCONT:
        state->continued.store(true);
        break;
      default: {
        // Every other signal routed here is one that ends the program.
        int none = 0;
        state->termination.compare_exchange_strong(none, signal);
        break;
      }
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

std::vector<int> endingSignals() {
  std::vector<int> signals{SIGTERM,   SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM,
                           SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGXCPU};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

// Room for the crash handler when the crash is a stack that ran out.
constexpr std::size_t kCrashStackBytes = 256 * 1024;

struct SignalRouter::Saved {
  std::vector<int> routed;
  std::vector<struct sigaction> previous;
  std::array<struct sigaction, kCrashSignals.size()> crash{};
  std::vector<char> crashStack = std::vector<char>(kCrashStackBytes);
  stack_t previousStack{};
};

SignalRouter::SignalRouter() : saved_(std::make_unique<Saved>()) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot create the signal wake-up pipe: ") +
                             std::strerror(errno));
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
  saved_->routed.assign(kScreenSignals.begin(), kScreenSignals.end());
  const std::vector<int> ending = endingSignals();
  saved_->routed.insert(saved_->routed.end(), ending.begin(), ending.end());
  saved_->previous.resize(saved_->routed.size());
  for (std::size_t i = 0; i < saved_->routed.size(); ++i) {
    const bool ends = i >= kScreenSignals.size();
    install(saved_->routed[i], onRoutedSignal, ends ? 0 : SA_RESTART, &saved_->previous[i]);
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
  for (std::size_t i = 0; i < saved_->routed.size(); ++i) {
    ::sigaction(saved_->routed[i], &saved_->previous[i], nullptr);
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

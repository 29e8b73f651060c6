#pragma once

// The signal path. The handlers do only what is safe in a handler: Ctrl-C calls the run-time's
// break handler (itself async-signal-safe) and the others set flags. Each also writes a byte to
// a wake-up pipe, so that a wait in progress ends and the platform acts at once. Every signal
// whose default would end the process without a core dump ends the program in order instead
// (the terminal given back, a half-made job dropped), but SIGPIPE and SIGXFSZ, which stay
// ignored so that a failed write is the listing's error. A crash signal puts the terminal back
// before the process dies of it, on a stack of its own, so that a stack that ran out can still
// do it.

#include <termios.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/terminal/text_display.h"
#include "platform/platform.h"

namespace tarvelin::host {

// What the crash path needs to give the terminal back: the mode the shell had, the bytes that
// end the program's use of the screen, and the display to leave on it.
struct EmergencyRestore {
  int terminalFd = 0;
  int outputFd = 1;
  termios shellMode{};
  std::array<char, 256> leaveSequence{};
  std::size_t leaveLength = 0;
  const TextDisplay* display = nullptr;
};

// The signals that end the program in order: SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGXCPU, SIGSTKFLT and the real-time signals.
std::vector<int> endingSignals();

class SignalRouter {
 public:
  // Installs the handlers; there is one router at a time.
  SignalRouter();
  // Gives the signals their earlier dispositions back.
  ~SignalRouter();
  SignalRouter(const SignalRouter&) = delete;
  SignalRouter& operator=(const SignalRouter&) = delete;

  int wakeFd() const { return state_.wakeRead; }

  // Where Ctrl-C goes; nullptr while the run-time has no handlers installed.
  void setBreakHandler(platform::InterruptHandlers* handlers) noexcept;
  std::uint64_t breaks() const noexcept { return state_.breaks.load(); }
  // The first of the ending signals to come; 0 while none has.
  int terminationSignal() const noexcept { return state_.termination.load(); }
  // Whether a termination, resize, suspend or continue signal has come since the flag was
  // last cleared: asked at every platform call, a single read of memory.
  bool attentionNeeded() const noexcept { return state_.attention.load(std::memory_order_relaxed); }
  // Before the flags are looked at, so a signal that comes meanwhile sets it again.
  void clearAttention() noexcept { state_.attention.store(false); }
  // The flag itself, for the test inlined at every platform call.
  const std::atomic<bool>& attentionFlag() const noexcept { return state_.attention; }
  // Asks for attention as a signal does, for an event that comes from elsewhere: the terminal
  // has gone away.
  void requestAttention() noexcept { state_.attention.store(true); }
  // Each is asked at every platform call, so the flag is only read until it is set: a read
  // costs next to nothing, a read-and-clear locks the bus.
  bool takeResize() noexcept { return take(state_.resized); }
  bool takeSuspendRequest() noexcept { return take(state_.suspendRequested); }
  bool takeContinued() noexcept { return take(state_.continued); }

  void setEmergencyRestore(const EmergencyRestore* restore) noexcept;
  // Stops the process as Ctrl-Z does; returns once it has been continued.
  void stopProcess();

  // The state the handlers share with the program.
  struct State {
    std::atomic<platform::InterruptHandlers*> breakHandler{nullptr};
    std::atomic<const EmergencyRestore*> emergency{nullptr};
    std::atomic<std::uint64_t> breaks{0};
    std::atomic<int> termination{0};
    std::atomic<bool> resized{false};
    std::atomic<bool> suspendRequested{false};
    std::atomic<bool> continued{false};
    // Set after any of the four above.
    std::atomic<bool> attention{false};
    int wakeRead = -1;
    int wakeWrite = -1;
  };

 private:
  static bool take(std::atomic<bool>& flag) noexcept {
    return flag.load(std::memory_order_relaxed) && flag.exchange(false);
  }

  State state_;
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace tarvelin::host

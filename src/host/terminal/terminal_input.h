#pragma once

// The terminal's input side and the program's ways of waiting on it. Every wait also ends when
// a signal arrives, so that the platform can act on it at once.

#include <chrono>
#include <optional>
#include <string>

#include "host/terminal/signals.h"

namespace tarvelin::host {

class TerminalInput {
 public:
  virtual ~TerminalInput() = default;
  // Appends the bytes that have arrived; never waits.
  virtual void readReady(std::string& into) = 0;
  // Waits until input arrives, a signal comes, or `limit` passes (no limit when empty).
  virtual void waitForInput(std::optional<std::chrono::nanoseconds> limit) = 0;
  // Waits until a signal comes or `limit` passes. Typing does not end it: the keys stay in the
  // terminal for the next read.
  virtual void pause(std::chrono::nanoseconds limit) = 0;
  // The terminal has gone (end of input, hang-up): nothing more will ever arrive.
  virtual bool ended() const = 0;
};

// The terminal's file descriptor, together with the signal path: its handlers write to a
// descriptor that ends the waits, and its attention flag is raised when the terminal is gone,
// so that the platform's next call acts on that as on a signal.
class TtyInput final : public TerminalInput {
 public:
  TtyInput(int terminalFd, SignalRouter& signals)
      : terminalFd_(terminalFd), wakeFd_(signals.wakeFd()), signals_(signals) {}

  void readReady(std::string& into) override;
  void waitForInput(std::optional<std::chrono::nanoseconds> limit) override;
  void pause(std::chrono::nanoseconds limit) override;
  bool ended() const override { return ended_; }

 private:
  void waitOn(bool terminalToo, std::optional<std::chrono::nanoseconds> limit);

  int terminalFd_;
  int wakeFd_;
  SignalRouter& signals_;
  bool ended_ = false;
};

}  // namespace tarvelin::host

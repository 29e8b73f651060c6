#pragma once

// The host's monotonic clock, behind an interface so that the pacing of screen output and the
// escape-key delay can be tested on a clock the test moves by hand.

#include <chrono>

namespace tarvelin::host {

class Clock {
 public:
  virtual ~Clock() = default;
  // Time since some fixed point; it never goes back.
  virtual std::chrono::nanoseconds now() = 0;
};

class SteadyClock final : public Clock {
 public:
  std::chrono::nanoseconds now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
};

}  // namespace tarvelin::host

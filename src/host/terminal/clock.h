#pragma once

// The host's monotonic clock, behind an interface so that the pacing of screen output and the
// escape-key delay can be tested on a clock the test moves by hand.

#include <time.h>

#include <chrono>

namespace tarvelin::host {

class Clock {
 public:
  virtual ~Clock() = default;
  // Time since some fixed point; it never goes back.
  virtual std::chrono::nanoseconds now() = 0;
  // The same time to within a few milliseconds, for a question asked at every screen change
  // or key test (has a frame's time passed?), where reading the exact clock would cost more
  // than the work it paces. Never ahead of now().
  virtual std::chrono::nanoseconds coarseNow() { return now(); }
};

class SteadyClock final : public Clock {
 public:
  std::chrono::nanoseconds now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  // The monotonic clock as of the last timer tick: a read of memory the kernel keeps up to
  // date, without asking the hardware.
  std::chrono::nanoseconds coarseNow() override {
    timespec time{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
  }
};

}  // namespace tarvelin::host

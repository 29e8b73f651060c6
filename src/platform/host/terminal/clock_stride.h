#pragma once

// How many of a burst of events (a listing's screen changes and key tests, thousands a
// millisecond) go by between two reads of the cheap clock, which costs more than the rest of
// such an event. The stride doubles, up to a limit, while each read finds that less than a
// short while has passed since the one before, and is back to one as soon as a read finds more,
// so that events that come slowly have the clock read at each of them.

#include <algorithm>
#include <chrono>
#include <optional>

namespace tarvelin::host {

class ClockStride {
 public:
  ClockStride(unsigned longest, std::chrono::nanoseconds quick)
      : longest_(std::max(longest, 1u)), quick_(quick) {}

  // Counts an event; true when it is the one to read the clock.
  bool countDown() { return --untilRead_ == 0; }
  // After the clock was read at `now`: sets how many events pass before the next read.
  void read(std::chrono::nanoseconds now) {
    const bool quickly = lastRead_ && now - *lastRead_ < quick_;
    stride_ = quickly ? std::min(2 * stride_, longest_) : 1;
    untilRead_ = stride_;
    lastRead_ = now;
  }
  // The next event reads the clock, whatever the stride.
  void readNext() { untilRead_ = 1; }
  // How many events the last read set to pass until the next, that one included; for a caller
  // that counts them down itself.
  unsigned stride() const { return stride_; }

 private:
  unsigned longest_;
  std::chrono::nanoseconds quick_;
  unsigned stride_ = 1;
  unsigned untilRead_ = 1;
  std::optional<std::chrono::nanoseconds> lastRead_;
};

}  // namespace tarvelin::host

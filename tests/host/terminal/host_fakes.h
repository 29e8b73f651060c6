#pragma once

// Stand-ins for the host's clock, terminal input, signals and terminal output, so that the
// terminal's video, keyboard and sound can be driven call by call.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/clock.h"
#include "host/terminal/display_renderer.h"
#include "host/terminal/host_events.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_sound.h"

namespace tarvelin::host::testing {

using namespace std::chrono_literals;

class FakeClock final : public Clock {
 public:
  std::chrono::nanoseconds now() override { return now_; }
  std::chrono::nanoseconds coarseNow() override {
    ++coarseReads;
    return now_;
  }
  void advance(std::chrono::nanoseconds by) { now_ += by; }

  // How often the cheap clock was read.
  int coarseReads = 0;

 private:
  std::chrono::nanoseconds now_{1'000'000'000};
};

class FakeEvents final : public HostEvents {
 public:
  void serviceEvents() override {
    ++serviced;
    if (onService) onService();
  }
  void beforeWait() override { ++waitsPrepared; }
  std::uint64_t breaks() const override { return breakCount; }
  // From here on, serviceEvents is called only while `pending` is set, as on the host.
  void watch(const std::atomic<bool>& pending) { watchPendingFlag(pending); }

  int serviced = 0;
  int waitsPrepared = 0;
  std::uint64_t breakCount = 0;
  std::function<void()> onService;
};

// Input that arrives when the test says, and waits that only record how long they would have
// lasted: a wait with nothing scheduled lets its whole time pass on the fake clock.
class FakeInput final : public TerminalInput {
 public:
  explicit FakeInput(FakeClock& clock) : clock_(clock) {}

  // Bytes that have arrived and wait to be read.
  void arrive(std::string bytes) { ready_ += bytes; }
  // Bytes that arrive during the next wait, after `after`.
  void arriveDuringNextWait(std::string bytes, std::chrono::nanoseconds after = 1ms) {
    scheduled_.push_back({std::move(bytes), after});
  }

  void readReady(std::string& into) override {
    ++looks;
    into += ready_;
    ready_.clear();
  }
  void waitForInput(std::optional<std::chrono::nanoseconds> limit) override {
    waits.push_back(limit);
    if (!scheduled_.empty()) {
      clock_.advance(scheduled_.front().after);
      ready_ += scheduled_.front().bytes;
      scheduled_.pop_front();
      return;
    }
    if (!limit) throw std::logic_error("an endless wait with no input to come");
    clock_.advance(*limit);
  }
  void pause(std::chrono::nanoseconds limit) override {
    pauses.push_back(limit);
    if (onPause && onPause()) return;
    clock_.advance(limit);
  }

  // How often the keyboard looked for bytes.
  int looks = 0;
  bool ended() const override { return false; }

  std::vector<std::optional<std::chrono::nanoseconds>> waits;
  std::vector<std::chrono::nanoseconds> pauses;
  // Runs at each pause; returning true stands for a signal that ends the pause at once.
  std::function<bool()> onPause;

 private:
  struct Scheduled {
    std::string bytes;
    std::chrono::nanoseconds after;
  };
  FakeClock& clock_;
  std::string ready_;
  std::deque<Scheduled> scheduled_;
};

// Counts the terminal updates and keeps a copy of what each one showed.
class RecordingRenderer final : public DisplayRenderer {
 public:
  void render(TextDisplay& display) override {
    ++renders;
    shown = display;
    display.clearChanges();
  }
  void invalidate() override { ++invalidations; }

  int renders = 0;
  int invalidations = 0;
  TextDisplay shown;
};

class CountingBell final : public Bell {
 public:
  void ring() override { ++rings; }
  int rings = 0;
};

}  // namespace tarvelin::host::testing

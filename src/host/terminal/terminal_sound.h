#pragma once

// The PC timer and speaker on a terminal. Fast ticks run on the host's monotonic clock, so
// tones last as long as they would on the PC; the speaker is the terminal bell, rung when it
// starts sounding (a tone that follows another without a pause rings once).

#include <cstdint>

#include "host/terminal/clock.h"
#include "host/terminal/host_events.h"
#include "host/terminal/terminal_input.h"
#include "platform/platform.h"

namespace tarvelin::host {

class Bell {
 public:
  virtual ~Bell() = default;
  virtual void ring() = 0;
};

// Fast ticks (2048 / 1193180 s each) in `elapsed`, rounded down, and the time at which a tick
// count is reached, rounded up; exact for any run of the program.
std::uint64_t fastTicksIn(std::chrono::nanoseconds elapsed);
std::chrono::nanoseconds timeOfFastTick(std::uint64_t tick);

class TerminalSound final : public platform::Sound {
 public:
  // With `quiet`, tones keep their timing but ring nothing.
  TerminalSound(Clock& clock, TerminalInput& input, HostEvents& events, Bell& bell, bool quiet);

  std::uint64_t fastTicks() override;
  // Also returns early when a Ctrl-Break arrives, which silences the sounding tone.
  void waitUntil(std::uint64_t tick) override;
  void speakerOn(std::uint16_t divisor) override;
  void speakerOff() override;

  bool speakerSounding() const { return sounding_; }

 private:
  Clock& clock_;
  TerminalInput& input_;
  HostEvents& events_;
  Bell& bell_;
  bool quiet_;
  std::chrono::nanoseconds start_;
  bool sounding_ = false;
};

}  // namespace tarvelin::host

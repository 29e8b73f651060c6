/*
 * Converts between elapsed clock time and fast timer ticks, and runs tone timing and the terminal
 * bell on that scale. fastTicks and waitUntil both count from the clock reading taken at
 * construction, so a tick read from one, plus a length, can be handed to the other. Each sound
 * call first services events and notes activity, so a key test that follows is not taken for idle
 * waiting.
 */
#include "host/terminal/terminal_sound.h"

namespace tarvelin::host {

namespace {
constexpr std::uint64_t kTimerInputHz = 1193180;
constexpr std::uint64_t kFastTickDivisor = 2048;
constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
}  // namespace

std::uint64_t fastTicksIn(std::chrono::nanoseconds elapsed) {
  if (elapsed.count() <= 0) return 0;
  // Whole seconds and the rest apart, so that no product overflows however long the run.
  const auto ns = static_cast<std::uint64_t>(elapsed.count());
  const std::uint64_t seconds = ns / kNanosecondsPerSecond;
  const std::uint64_t rest = ns % kNanosecondsPerSecond;
  const std::uint64_t timerCounts =
      seconds * kTimerInputHz + rest * kTimerInputHz / kNanosecondsPerSecond;
  return timerCounts / kFastTickDivisor;
}

std::chrono::nanoseconds timeOfFastTick(std::uint64_t tick) {
  const std::uint64_t timerCounts = tick * kFastTickDivisor;
  const std::uint64_t seconds = timerCounts / kTimerInputHz;
  const std::uint64_t rest = timerCounts % kTimerInputHz;
  // Rounded up so that the time lies inside the tick: tick 1 gives 1716422 ns, which fastTicksIn
  // turns back into 1, while 1716421 ns would give 0.
  const std::uint64_t restNs = (rest * kNanosecondsPerSecond + kTimerInputHz - 1) / kTimerInputHz;
  return std::chrono::nanoseconds(
      static_cast<std::int64_t>(seconds * kNanosecondsPerSecond + restNs));
}

TerminalSound::TerminalSound(Clock& clock, TerminalInput& input, HostEvents& events, Bell& bell,
                             bool quiet)
    : clock_(clock),
      input_(input),
      events_(events),
      bell_(bell),
      quiet_(quiet),
      start_(clock.now()) {}

std::uint64_t TerminalSound::fastTicks() {
  events_.serviceEvents();
  events_.noteActivity();
  return fastTicksIn(clock_.now() - start_);
}

void TerminalSound::waitUntil(std::uint64_t tick) {
  events_.serviceEvents();
  events_.noteActivity();
  const auto deadline = start_ + timeOfFastTick(tick);
  if (clock_.now() >= deadline) return;
  events_.beforeWait();
  // Read after the events above are serviced, so a break already handled there does not cut this
  // wait short.
  const std::uint64_t breaksBefore = events_.breaks();
  for (auto now = clock_.now(); now < deadline; now = clock_.now()) {
    input_.pause(deadline - now);
    events_.serviceEvents();
    // On the PC the break handler stops the tone, and with it the countdown being waited on.
    if (events_.breaks() != breaksBefore) return;
  }
}

void TerminalSound::speakerOn(std::uint16_t) {
  events_.serviceEvents();
  events_.noteActivity();
  // Another tone without speakerOff in between rings nothing; the state is kept even when quiet.
  if (!sounding_ && !quiet_) bell_.ring();
  sounding_ = true;
}

void TerminalSound::speakerOff() {
  events_.serviceEvents();
  events_.noteActivity();
  sounding_ = false;
}

}  // namespace tarvelin::host

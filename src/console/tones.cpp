#include "console/tones.h"

#include <algorithm>
#include <limits>

namespace tarvelin {

namespace {

constexpr std::uint16_t kBellFrequency = 800;
constexpr std::uint16_t kBellDuration = 128;

// The timer takes a 16-bit divisor: frequencies below about 19 Hz cannot be made, and a
// frequency of 0 would divide by zero, so both give the lowest tone the timer has.
std::uint16_t divisorFor(std::uint16_t frequency) {
  const std::uint32_t divisor = kTimerInputHz / std::max<std::uint32_t>(frequency, 1);
  return static_cast<std::uint16_t>(
      std::min<std::uint32_t>(divisor, std::numeric_limits<std::uint16_t>::max()));
}

}  // namespace

static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
              "the break handler may only touch lock-free atomics");

Tones::Tones(platform::Sound& sound, BreakFlag& breakFlag, ProgramControl& control)
    : sound_(sound), breakFlag_(breakFlag), control_(control) {}

void Tones::settleSpeaker() {
  // A tone whose countdown has run out, or that the break handler silenced, leaves the
  // speaker running until the next call here notices it.
  if (speakerRunning_.load() && endsAt_.load() <= sound_.fastTicks()) {
    sound_.speakerOff();
    speakerRunning_.store(false);
    endsAt_.store(0);
  }
}

void Tones::startTone(std::uint16_t frequency, std::uint16_t duration) {
  const std::uint16_t divisor = divisorFor(frequency);
  const std::uint64_t sounding = endsAt_.load();
  if (sounding > sound_.fastTicks()) {
    // The speaker keeps sounding through the wait, so the new tone follows the old one
    // without a gap.
    sound_.waitUntil(sounding);
  } else {
    settleSpeaker();
  }
  if (breakFlag_.consume()) {
    stopSound();
    control_.terminateOnBreak();
  }
  sound_.speakerOn(divisor);
  speakerRunning_.store(true);
  endsAt_.store(sound_.fastTicks() + duration);
}

void Tones::ringBell() {
  startTone(kBellFrequency, kBellDuration);
}

void Tones::stopSound() {
  sound_.speakerOff();
  speakerRunning_.store(false);
  endsAt_.store(0);
}

void Tones::silenceFromInterrupt() noexcept {
  endsAt_.store(0);
}

}  // namespace tarvelin

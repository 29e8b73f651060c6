#pragma once

// Speaker tones: a new tone waits for the one still sounding, a pending Ctrl-Break at the
// start of a tone ends the program, and a tone returns as soon as it has started.

#include <atomic>
#include <cstdint>

#include "platform/platform.h"
#include "runtime/break_flag.h"
#include "runtime/program_control.h"

namespace tarvelin {

inline constexpr std::uint32_t kTimerInputHz = 1193180;
inline constexpr std::uint32_t kFastTickDivisor = 2048;  // about 582.6 fast ticks a second

class Tones {
 public:
  Tones(platform::Sound& sound, BreakFlag& breakFlag, ProgramControl& control);

  // `duration` in fast ticks.
  void startTone(std::uint16_t frequency, std::uint16_t duration);
  // 800 Hz for 128 fast ticks.
  void ringBell();
  // Silences the speaker and drops any queued tone.
  void stopSound();
  // What the break handler does to the sound; touches only atomics.
  void silenceFromInterrupt() noexcept;

 private:
  // Switches off a speaker whose tone has ended.
  void settleSpeaker();

  platform::Sound& sound_;
  BreakFlag& breakFlag_;
  ProgramControl& control_;
  // When the sounding tone ends, in fast ticks; 0 when none sounds.
  std::atomic<std::uint64_t> endsAt_{0};
  std::atomic<bool> speakerRunning_{false};
};

}  // namespace tarvelin

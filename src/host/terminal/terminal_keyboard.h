#pragma once

// The PC keyboard service on a terminal: the bytes the terminal sends are decoded into key
// pairs and queued. The key test never blocks the program's work, but when it is asked again
// and again with nothing else happening in between, as a wait loop does, it lets the process
// sleep until a key comes, a signal arrives, or a short while passes. Between other work (a
// listing's test after each line) it looks at the terminal at most once a millisecond or
// so, by the cheap clock, and while such tests come much faster than that it reads even that
// clock only at every few of them.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "host/terminal/clock.h"
#include "host/terminal/host_events.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_input.h"
#include "platform/platform.h"

namespace tarvelin::host {

struct KeyboardTiming {
  // How long an Esc waits for the rest of a sequence before it counts as the Esc key alone.
  std::chrono::nanoseconds escapeDelay = std::chrono::milliseconds(100);
  // The longest sleep of one idle key test; short enough that the program's other duties
  // (a redraw after a resize, a printer job ending) are not held up.
  std::chrono::nanoseconds idleWait = std::chrono::milliseconds(30);
  // How often a key test between other work looks at the terminal: a listing tests once per
  // printed line, far more often than anyone types, and each look is a system call.
  std::chrono::nanoseconds busyLookInterval = std::chrono::milliseconds(1);
  // While tests between other work come faster than busyLookInterval, this many pass between
  // two reads of the clock: a listing tests thousands of times a millisecond, and even the
  // cheap clock costs more than the rest of such a test.
  unsigned busyTestsPerClockRead = 8;
};

class TerminalKeyboard final : public platform::Keyboard {
 public:
  // `extraSequences` (the terminal description's own key sequences) must outlive the keyboard.
  TerminalKeyboard(TerminalInput& input, Clock& clock, HostEvents& events,
                   std::span<const KeySequence> extraSequences = {}, KeyboardTiming timing = {});

  bool keyAvailable() override;
  platform::KeyPair readKey() override;

 private:
  // Every test but those that the count of tests before the next read of the clock lets pass.
  bool lookForKeys();
  // Between other work, whether this test is one that looks at the terminal.
  bool busyLookDue();
  void takeInput();
  // How long a wait may last so that an unfinished sequence is settled in time.
  std::optional<std::chrono::nanoseconds> waitLimit(
      std::optional<std::chrono::nanoseconds> wanted) const;

  TerminalInput& input_;
  Clock& clock_;
  HostEvents& events_;
  std::span<const KeySequence> extraSequences_;
  KeyboardTiming timing_;
  std::string undecoded_;
  std::deque<platform::KeyPair> keys_;
  std::optional<std::chrono::nanoseconds> unfinishedSince_;
  bool lastTestFoundNothing_ = false;
  std::uint64_t activityAtLastTest_ = 0;
  // Both by the coarse clock.
  std::optional<std::chrono::nanoseconds> lastLook_;
  std::optional<std::chrono::nanoseconds> lastClockRead_;
  // The tests between other work that may still pass before the clock is read again, counted
  // down by them; zero while anything is queued or the last test found a key, and after a
  // wait, so that the usual test of a listing is this count and the activity alone.
  unsigned testsBeforeClockRead_ = 0;
};

}  // namespace tarvelin::host

#include "host/terminal/terminal_keyboard.h"

#include <algorithm>
#include <string_view>

namespace tarvelin::host {

TerminalKeyboard::TerminalKeyboard(TerminalInput& input, Clock& clock, HostEvents& events,
                                   std::span<const KeySequence> extraSequences,
                                   KeyboardTiming timing)
    : input_(input),
      clock_(clock),
      events_(events),
      extraSequences_(extraSequences),
      timing_(timing) {}

bool TerminalKeyboard::keyAvailable() {
  // A test between other work that comes before the clock is to be read again finds nothing.
  // Signals wait for the test that reads the clock, a few tests on: a listing's printer call
  // acts on them sooner.
  if (testsBeforeClockRead_ > 0 && events_.activity() != activityAtLastTest_) {
    --testsBeforeClockRead_;
    activityAtLastTest_ = events_.activity();
    return false;
  }
  return lookForKeys();
}

bool TerminalKeyboard::lookForKeys() {
  events_.serviceEventsIfAny();
  const bool busy = events_.activity() != activityAtLastTest_;
  if (busy && keys_.empty() && undecoded_.empty()) {
    if (!busyLookDue()) {
      lastTestFoundNothing_ = true;
      activityAtLastTest_ = events_.activity();
      return false;
    }
  } else {
    // A wait, or keys being read, came in between: the next busy test asks the clock again.
    testsBeforeClockRead_ = 0;
  }
  takeInput();
  const bool idleAgain =
      keys_.empty() && lastTestFoundNothing_ && events_.activity() == activityAtLastTest_;
  if (idleAgain) {
    events_.beforeWait();
    input_.waitForInput(waitLimit(timing_.idleWait));
    events_.serviceEventsIfAny();
    takeInput();
  }
  lastTestFoundNothing_ = keys_.empty();
  activityAtLastTest_ = events_.activity();
  // What is queued is taken by the next tests, which must come here for it.
  if (!keys_.empty() || !undecoded_.empty()) testsBeforeClockRead_ = 0;
  return !keys_.empty();
}

platform::KeyPair TerminalKeyboard::readKey() {
  lastTestFoundNothing_ = false;
  testsBeforeClockRead_ = 0;
  for (;;) {
    events_.serviceEventsIfAny();
    takeInput();
    if (!keys_.empty()) {
      const platform::KeyPair key = keys_.front();
      keys_.pop_front();
      return key;
    }
    events_.beforeWait();
    input_.waitForInput(waitLimit(std::nullopt));
  }
}

bool TerminalKeyboard::busyLookDue() {
  // Keys typed since the last look wait for the next one, a look interval or so at most, or
  // the few tests longer that pass before the next read of the clock where tests come quickly.
  const auto now = clock_.coarseNow();
  const bool quick = lastClockRead_ && now - *lastClockRead_ < timing_.busyLookInterval;
  testsBeforeClockRead_ = quick ? std::max(timing_.busyTestsPerClockRead, 1u) - 1 : 0;
  lastClockRead_ = now;
  if (lastLook_ && now - *lastLook_ < timing_.busyLookInterval) return false;
  lastLook_ = now;
  return true;
}

void TerminalKeyboard::takeInput() {
  input_.readReady(undecoded_);
  std::size_t at = 0;
  while (at < undecoded_.size()) {
    const std::string_view rest = std::string_view(undecoded_).substr(at);
    DecodeResult result = decode(rest, extraSequences_);
    if (result.status == DecodeStatus::NeedMore) {
      const auto now = clock_.now();
      if (!unfinishedSince_) unfinishedSince_ = now;
      if (now - *unfinishedSince_ < timing_.escapeDelay) break;
      result = decodeUnfinished(rest);
    }
    unfinishedSince_.reset();
    keys_.push_back(result.key);
    at += result.consumed;
  }
  undecoded_.erase(0, at);
}

std::optional<std::chrono::nanoseconds> TerminalKeyboard::waitLimit(
    std::optional<std::chrono::nanoseconds> wanted) const {
  if (!unfinishedSince_) return wanted;
  const auto settles = *unfinishedSince_ + timing_.escapeDelay - clock_.now();
  const auto left = std::max(settles, std::chrono::nanoseconds(0));
  return wanted ? std::min(*wanted, left) : left;
}

}  // namespace tarvelin::host

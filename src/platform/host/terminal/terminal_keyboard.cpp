#include "platform/host/terminal/terminal_keyboard.h"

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
  events_.serviceEvents();
  const bool busy = events_.activity() != activityAtLastTest_;
  if (keys_.empty() && undecoded_.empty() && busy) {
    // Keys typed since the last look wait for the next one, a millisecond or so at most.
    const auto now = clock_.coarseNow();
    if (lastLook_ && now - *lastLook_ < timing_.busyLookInterval) {
      lastTestFoundNothing_ = true;
      activityAtLastTest_ = events_.activity();
      return false;
    }
    lastLook_ = now;
  }
  takeInput();
  const bool idleAgain =
      keys_.empty() && lastTestFoundNothing_ && events_.activity() == activityAtLastTest_;
  if (idleAgain) {
    events_.beforeWait();
    input_.waitForInput(waitLimit(timing_.idleWait));
    events_.serviceEvents();
    takeInput();
  }
  lastTestFoundNothing_ = keys_.empty();
  activityAtLastTest_ = events_.activity();
  return !keys_.empty();
}

platform::KeyPair TerminalKeyboard::readKey() {
  lastTestFoundNothing_ = false;
  for (;;) {
    events_.serviceEvents();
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

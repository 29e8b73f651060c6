#pragma once

// The user of a benchmark run: types the file name and Enter at the prompt, types nothing
// during the listing, and answers the prompt that follows with Enter alone, which ends the
// program. It times the listing from the moment the program takes the Enter of the name to
// the first key test after the Driver has started again.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "platform/platform.h"
#include "program/program.h"
#include "runs.h"

namespace tarvelin::bench {

class ScriptedKeyboard final : public platform::Keyboard {
 public:
  explicit ScriptedKeyboard(std::string_view fileName);

  // The key tests look at the run-time to see where the program is.
  void watch(Program& program) { program_ = &program; }
  // The machine's own keyboard, which the listing's key polls go to; without one they find
  // nothing at once.
  void listenDuringListing(platform::Keyboard& keyboard) { listening_ = &keyboard; }
  // What the machine does before the program waits for a key (a held-back printer lets its
  // bytes go); the listing counts as done only after it.
  void beforeWait(std::function<void()> action) { beforeWait_ = std::move(action); }

  bool keyAvailable() override;
  platform::KeyPair readKey() override;

  double listingSeconds() const;
  // Key tests while the listing ran: one per line read.
  std::uint64_t listingPolls() const { return polls_; }
  // The code shown by the error screen, 0 when the listing did not fail.
  int errorCode() const { return errorCode_; }
  // The listing's time, line count and error code into `figures`.
  void measureListing(RunFigures& figures) const {
    figures.seconds = listingSeconds();
    figures.lines = listingPolls();
    figures.errorCode = errorCode();
  }

 private:
  using Clock = std::chrono::steady_clock;
  enum class Phase : std::uint8_t { Typing, Listing, Answering };

  // The key tests before and after the listing, and the one that ends it.
  bool keyAvailableOutsideListing();
  void endListing();

  std::deque<platform::KeyPair> keys_;
  Phase phase_ = Phase::Typing;
  Program* program_ = nullptr;
  platform::Keyboard* listening_ = nullptr;
  std::function<void()> beforeWait_;
  std::uint64_t polls_ = 0;
  int errorCode_ = 0;
  Clock::time_point started_{};
  Clock::time_point ended_{};
};

}  // namespace tarvelin::bench

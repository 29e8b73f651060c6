#pragma once

// What the terminal's video, keyboard and sound need from the platform that owns them: the
// handling of the signals that arrived, the preparations before the program waits, and a
// count of the platform calls, which tells the key test whether anything happened since it
// last found no key.

#include <atomic>
#include <cstdint>

namespace tarvelin::host {

class HostEvents {
 public:
  virtual ~HostEvents() = default;
  // Acts on the signals that arrived since the last call: redraws after a resize or a resume,
  // suspends on Ctrl-Z, and throws HostTermination after an ending signal.
  virtual void serviceEvents() = 0;
  // The program is about to wait: the screen is brought up to date and the printer lets go of
  // the bytes it holds.
  virtual void beforeWait() = 0;
  // How many Ctrl-Breaks have arrived so far; a wait for a tone ends when it changes.
  virtual std::uint64_t breaks() const = 0;

  HostEvents() = default;
  HostEvents(const HostEvents&) = delete;
  HostEvents& operator=(const HostEvents&) = delete;

  // Whether serviceEvents may have anything to act on: a read of the owner's flag.
  bool eventsPending() const { return pending_->load(std::memory_order_relaxed); }
  void serviceEventsIfAny() {
    if (eventsPending()) serviceEvents();
  }
  // Every platform call other than the key test counts.
  void noteActivity() { ++activity_; }
  std::uint64_t activity() const { return activity_; }
  // Both, at the start of every platform call other than the key test.
  void enterCall() {
    serviceEventsIfAny();
    noteActivity();
  }

 protected:
  // A flag that the owner sets whenever serviceEvents may have something to act on, and that
  // stays set until it has. Until one is given, every call services.
  void watchPendingFlag(const std::atomic<bool>& pending) { pending_ = &pending; }

 private:
  const std::atomic<bool> alwaysPending_{true};
  const std::atomic<bool>* pending_ = &alwaysPending_;
  std::uint64_t activity_ = 0;
};

}  // namespace tarvelin::host

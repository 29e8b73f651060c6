#pragma once

// What the terminal's video, keyboard and sound need from the platform that owns them: the
// handling of the signals that arrived, the preparations before the program waits, and a
// count of the platform calls, which tells the key test whether anything happened since it
// last found no key.

#include <cstdint>

namespace tarvelin::host {

class HostEvents {
 public:
  virtual ~HostEvents() = default;
  // Acts on the signals that arrived since the last call: redraws after a resize or a resume,
  // suspends on Ctrl-Z, and throws HostTermination after SIGTERM or SIGHUP.
  virtual void serviceEvents() = 0;
  // The program is about to wait: the screen is brought up to date and the printer lets go of
  // the bytes it holds.
  virtual void beforeWait() = 0;
  // Every platform call other than the key test counts.
  virtual void noteActivity() = 0;
  // Both, at the start of every platform call other than the key test; one call where a
  // listing makes several per printed line.
  virtual void enterCall() {
    serviceEvents();
    noteActivity();
  }
  virtual std::uint64_t activity() const = 0;
  // How many Ctrl-Breaks have arrived so far; a wait for a tone ends when it changes.
  virtual std::uint64_t breaks() const = 0;
};

}  // namespace tarvelin::host

#pragma once

#include <functional>
#include <string>
#include <utility>

#include "host/terminal/host_events.h"
#include "platform/platform.h"

namespace tarvelin::host {

// A printer target on the host: a file, a device, a pipe, a print queue or a renderer. It
// may hold bytes back, but every byte it has accepted reaches the target by the time
// onIdle() returns, but for a job that is only made for a listed file (a raw CUPS job), which
// drops the bytes of a listing whose file never opened; the host calls it before the program
// waits for a key, before a tone waits, and at the end.
//
// Every call of platform::Printer first lets the host act on the signals that arrived, so
// that a SIGTERM during a listing is noticed at the next run of bytes, and counts as activity,
// so that a key test between printed lines is never mistaken for an idle wait.
class HostPrinter : public platform::Printer {
 public:
  // A target that holds bytes back lets them go here; a print queue ends its job here.
  virtual void onIdle() = 0;
  // The program is ending on a signal: a target whose job is only worth something whole (a
  // document) drops it; the others let their held bytes go as at an idle point.
  virtual void onTermination() { onIdle(); }
  // The host name of the file the program opened last, which a target that names its jobs
  // names the job after; the host platform tells it at every open.
  virtual void setListedFile(const std::string& name) { static_cast<void>(name); }
  // Why LPT1 has no port (the target could not be opened); empty when it has one.
  virtual std::string unavailableReason() const { return {}; }
  // A failure found at the last idle point that no byte after it has reported yet, so that
  // the host can say at the end that the last listing did not all reach the target; empty
  // when there is none.
  virtual std::string unreportedFailure() const { return {}; }
  // The same, for a host that tells the user itself which listing it belongs to; a target
  // that would report it with the next listing's first byte no longer does.
  virtual std::string takeUnreportedFailure() { return unreportedFailure(); }

  // Asked again and again while the target keeps the program waiting (a printer that takes
  // no bytes, a FIFO with no reader yet), so that the host can act on what must not wait for
  // the printer (a suspend, a resized window). False means the program is to end: the wait
  // is given up and answered as a time-out.
  void setWaitCheck(std::function<bool()> check) { waitCheck_ = std::move(check); }

  // The platform whose events each call acts on first; nullptr (a target on its own) acts on
  // none.
  void reportTo(HostEvents* events) { events_ = events; }
  // Whether the target was called since the last time this was asked; only then has onIdle
  // anything to let go of.
  bool takeUsedSinceIdle() { return std::exchange(usedSinceIdle_, false); }

 protected:
  bool keepWaiting() const { return !waitCheck_ || waitCheck_(); }
  // What each of portPresent, initialisePort and printChars does before anything else. An
  // ending signal throws HostTermination from here, before the target sees the call.
  void enterCall() {
    if (events_ != nullptr) events_->enterCall();
    usedSinceIdle_ = true;
  }

 private:
  std::function<bool()> waitCheck_;
  HostEvents* events_ = nullptr;
  bool usedSinceIdle_ = false;
};

}  // namespace tarvelin::host

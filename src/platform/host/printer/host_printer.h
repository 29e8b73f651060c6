#pragma once

#include <string>

#include "platform/platform.h"

namespace tarvelin::host {

// A printer target on the host: a file, a device, a pipe, a print queue or a renderer. It
// may hold bytes back, but every byte it has accepted reaches the target by the time
// onIdle() returns; the host calls it before the program waits for a key, before a tone
// waits, and at the end.
class HostPrinter : public platform::Printer {
 public:
  // A target that holds bytes back lets them go here; a print queue ends its job here.
  virtual void onIdle() = 0;
  // Why LPT1 has no port (the target could not be opened); empty when it has one.
  virtual std::string unavailableReason() const { return {}; }
};

}  // namespace tarvelin::host

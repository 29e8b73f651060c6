#pragma once

#include "runtime/unwind.h"

namespace tarvelin {

// The ways to leave the running program, offered by the run-time frame to the parts below it
// that need them (the line entry, the tones, the Driver).
class ProgramControl {
 public:
  virtual ~ProgramControl() = default;
  // Closes the channels, silences the sound and starts the Driver over.
  [[noreturn]] virtual void restartProgram() = 0;
  // The orderly end of the program.
  [[noreturn]] virtual void endProgram(ExitKind kind) = 0;
  // A carriage return and "*Break*" on the screen, then the end with Abnormal.
  [[noreturn]] virtual void terminateOnBreak() = 0;
};

}  // namespace tarvelin

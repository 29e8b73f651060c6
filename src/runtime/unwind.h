#pragma once

// The three ways an operation leaves without returning. Each is thrown and caught at the
// Driver level or at the program's entry, so whatever the abandoned steps held is released by
// destructors on the way.

#include <cstdint>

namespace tarvelin {

// The number of a run-time error, 1 to 255; 0 means none.
using ErrorCode = std::uint8_t;

// A failing service operation raises this instead of returning.
struct RuntimeError {
  ErrorCode code = 0;
};

[[noreturn]] inline void raiseError(ErrorCode code) {
  throw RuntimeError{code};
}

// Thrown by restartProgram once it has closed the channels and silenced the sound; the Driver
// level finishes the restart and begins the Driver again.
struct RestartRequest {};

enum class ExitKind : std::uint8_t {
  Normal = 0,
  Abnormal = 3,
  Internal = 4,
};

// Thrown by endProgram once the end sequence is done; the entry returns the kind.
struct ProgramEnd {
  ExitKind kind = ExitKind::Normal;
};

}  // namespace tarvelin

#pragma once

namespace tarvelin {

// The faults of the run-time itself, each with its own report.
enum class InternalError {
  NoLineNumber,                // an error before the Driver's first step
  StringSpaceCorrupt,          // damaged text storage, found when a text was released
  StringSpaceCorruptDuringGc,  // damaged text storage, found while compacting
};

class InternalErrorReporter {
 public:
  virtual ~InternalErrorReporter() = default;
  // Writes the report and ends the program with ExitKind::Internal.
  [[noreturn]] virtual void reportInternalError(InternalError kind) = 0;
};

}  // namespace tarvelin

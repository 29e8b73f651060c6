#pragma once

// Run-time errors: the message of a code, the single error trap, and the reports that end the
// program when an error cannot be trapped.

#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/error_codes.h"
#include "runtime/internal_error.h"
#include "runtime/program_control.h"
#include "runtime/unwind.h"

namespace tarvelin {

// The message of a code; codes without one are unprintable.
std::string_view errorMessage(ErrorCode code);

// The number a Driver step carries in reports; 0 before the Driver's first step.
using LineNumber = std::uint16_t;

class ErrorTrap {
 public:
  using Target = std::function<void()>;

  void armErrorTrap(Target target) { target_ = std::move(target); }
  std::int16_t lastErrorCode() const { return errorCode_; }
  void resetErrorTrap();

  // The dispatch of a raised error: true when it is trapped (the code is kept and the trap
  // goes into its in-handler state), false when it must go to the fatal report.
  bool trap(const RuntimeError& error);
  const Target& target() const { return target_; }
  bool armed() const { return static_cast<bool>(target_); }
  bool inHandler() const { return inHandler_; }

  // The Driver announces each step before it runs it.
  void enterStep(LineNumber line) { currentLine_ = line; }
  void leaveDriver() { currentLine_ = 0; }
  LineNumber currentLine() const { return currentLine_; }

 private:
  Target target_;
  bool inHandler_ = false;
  ErrorCode errorCode_ = 0;
  LineNumber currentLine_ = 0;
};

// Where the reports are written: the screen at its cursor, whatever print target is selected.
class ReportScreen {
 public:
  virtual ~ReportScreen() = default;
  virtual void writeReportChar(std::uint8_t code) = 0;
  virtual void writeReportText(std::string_view text) = 0;
  // A carriage return on the screen.
  virtual void endReportLine() = 0;
};

class ErrorReports final : public InternalErrorReporter {
 public:
  ErrorReports(ReportScreen& screen, ProgramControl& control);

  // The message, " in line " and the failing step's number on a row of its own; then the
  // end of the program. Neither returns.
  void reportFatalError(const RuntimeError& error, LineNumber line);
  void reportInternalError(InternalError kind) override;

 private:
  ReportScreen& screen_;
  ProgramControl& control_;
};

}  // namespace tarvelin

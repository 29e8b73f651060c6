#pragma once

// Run-time errors: the table of codes and messages, the single error trap, and the reports
// that end the program when an error cannot be trapped.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/internal_error.h"
#include "runtime/program_control.h"
#include "runtime/unwind.h"

namespace tarvelin {

class TextScreen;

struct ErrorMessage {
  ErrorCode code;
  std::string_view text;
};

inline constexpr std::array<ErrorMessage, 34> kErrorMessages{{
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device Timeout"},
    {25, "Device Fault"},
    {27, "Out of Paper"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O Error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device Unavailable"},
    {69, "Communication buffer overflow"},
    {70, "Disk Write Protect"},
    {71, "Disk not Ready"},
    {72, "Disk Media Error"},
}};

inline constexpr std::string_view kUnprintableError = "Unprintable error";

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
  LineNumber currentLine() const { return static_cast<LineNumber>(currentLine_); }

 private:
  Target target_;
  bool inHandler_ = false;
  ErrorCode errorCode_ = 0;
  // Held in a full word, which a step's number goes into with a single store.
  std::uint32_t currentLine_ = 0;
};

class ErrorReports final : public InternalErrorReporter {
 public:
  ErrorReports(TextScreen& screen, ProgramControl& control);

  // The message, " in line " and the failing step's number on a row of its own; then the
  // end of the program. Neither returns.
  void reportFatalError(const RuntimeError& error, LineNumber line);
  void reportInternalError(InternalError kind) override;

 private:
  TextScreen& screen_;
  ProgramControl& control_;
};

}  // namespace tarvelin

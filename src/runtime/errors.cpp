#include "runtime/errors.h"

#include <string>

#include "console/screen.h"

namespace tarvelin {

std::string_view errorMessage(ErrorCode code) {
  for (const ErrorMessage& entry : kErrorMessages) {
    if (entry.code == code) return entry.text;
  }
  return kUnprintableError;
}

void ErrorTrap::resetErrorTrap() {
  target_ = nullptr;
  inHandler_ = false;
  errorCode_ = 0;
}

bool ErrorTrap::trap(const RuntimeError& error) {
  if (!target_ || inHandler_) return false;
  errorCode_ = error.code;
  inHandler_ = true;
  return true;
}

ErrorReports::ErrorReports(TextScreen& screen, ProgramControl& control)
    : screen_(screen), control_(control) {}

void ErrorReports::reportFatalError(const RuntimeError& error, LineNumber line) {
  screen_.endScreenLine();
  screen_.writeScreenText(errorMessage(error.code));
  screen_.writeScreenText(" in line ");
  if (line == 0) {
    reportInternalError(InternalError::NoLineNumber);
  } else {
    screen_.writeScreenText(std::to_string(line));
    screen_.endScreenLine();
    control_.endProgram(ExitKind::Abnormal);
  }
}

void ErrorReports::reportInternalError(InternalError kind) {
  switch (kind) {
    case InternalError::NoLineNumber:
      screen_.writeScreenText("Internal Error - No Line Number");
      break;
    case InternalError::StringSpaceCorrupt:
      screen_.endScreenLine();
      screen_.writeScreenText("Internal Error - String Space Corrupt");
      break;
    case InternalError::StringSpaceCorruptDuringGc:
      screen_.endScreenLine();
      screen_.writeScreenText("Internal Error - String Space Corrupt");
      screen_.writeScreenText(" during G.C.");
      break;
  }
  screen_.endScreenLine();
  control_.endProgram(ExitKind::Internal);
}

}  // namespace tarvelin

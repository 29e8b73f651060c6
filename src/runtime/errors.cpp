/*
 * Decides whether a raised error can be trapped, and writes the report when it cannot. Runtime
 * asks trap first and calls reportFatalError on a false answer. Both reports leave through
 * endProgram, which throws ProgramEnd, so control does not come back to the caller.
 */
#include "runtime/errors.h"

#include <string>
#include <string_view>

namespace tarvelin {

std::string_view errorMessage(ErrorCode code) {
  for (const error::Message& entry : error::kMessages) {
    if (entry.code == code) return entry.text;
  }
  return error::kUnprintable;
}

void ErrorTrap::resetErrorTrap() {
  target_ = nullptr;
  inHandler_ = false;
  errorCode_ = 0;
}

// A refusal changes nothing: if 71 is raised while 53 is being handled, lastErrorCode stays 53 and
// 71 becomes fatal. Only resetErrorTrap leaves the in-handler state; arming a new target does not.
bool ErrorTrap::trap(const RuntimeError& error) {
  if (!target_ || inHandler_) return false;
  errorCode_ = error.code;
  inHandler_ = true;
  return true;
}

ErrorReports::ErrorReports(ReportScreen& screen, ProgramControl& control)
    : screen_(screen), control_(control) {}

void ErrorReports::reportFatalError(const RuntimeError& error, LineNumber line) {
  screen_.endReportLine();
  screen_.writeReportText(errorMessage(error.code));
  screen_.writeReportText(" in line ");
  // The internal report carries on along this same row, right after " in line ".
  if (line == 0) {
    reportInternalError(InternalError::NoLineNumber);
  } else {
    screen_.writeReportText(std::to_string(line));
    screen_.endReportLine();
    control_.endProgram(ExitKind::Abnormal);
  }
}

void ErrorReports::reportInternalError(InternalError kind) {
  switch (kind) {
    case InternalError::NoLineNumber:
      screen_.writeReportText("Internal Error - No Line Number");
      break;
    case InternalError::StringSpaceCorrupt:
      screen_.endReportLine();
      screen_.writeReportText("Internal Error - String Space Corrupt");
      break;
    case InternalError::StringSpaceCorruptDuringGc:
      screen_.endReportLine();
      screen_.writeReportText("Internal Error - String Space Corrupt");
      screen_.writeReportText(" during G.C.");
      break;
  }
  screen_.endReportLine();
  // With this kind endProgram skips closing the channels.
  control_.endProgram(ExitKind::Internal);
}

}  // namespace tarvelin

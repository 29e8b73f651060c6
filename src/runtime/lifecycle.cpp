#include "runtime/lifecycle.h"

#include "platform/control_codes.h"
#include "runtime/error_codes.h"

namespace tarvelin {

namespace {

TextStorage storageFor(const RuntimeOptions& options) {
  if (!options.textArea.empty()) return TextStorage(options.textArea);
  return TextStorage(options.textStorageBytes);
}

}  // namespace

Runtime::Runtime(platform::Platform& platform, ProgramParts& parts, ReportScreen& screen,
                 RuntimeOptions options)
    : platform_(platform),
      parts_(parts),
      screen_(screen),
      storage_(storageFor(options)),
      reports_(screen, *this) {
  storage_.setReporter(&reports_);
}

ExitKind Runtime::startRuntime() {
  try {
    try {
      parts_.clearDriverVariables();
      trap_.resetErrorTrap();
      parts_.startScreen();
      platform_.installHandlers(this);
      parts_.startDevices();
    } catch (const RuntimeError& error) {
      // The trap is not armed yet, so this can only be reported.
      reports_.reportFatalError(error, trap_.currentLine());
    }
    runAtDriverLevel();
  } catch (const ProgramEnd& end) {
    return end.kind;
  }
}

void Runtime::runAtDriverLevel() {
  // The Driver level: every raised error, restart and trapped error comes back here, so the
  // steps they abandon have been unwound before the next one runs.
  ErrorTrap::Target next;
  for (;;) {
    try {
      if (next) {
        const ErrorTrap::Target step = std::move(next);
        next = nullptr;
        step();
      } else {
        ++driverStarts_;
        parts_.runDriver();
      }
    } catch (const RuntimeError& error) {
      // A fault the storage found while texts were released on the way here comes first.
      storage_.reportPendingFault();
      if (!trap_.trap(error)) reports_.reportFatalError(error, trap_.currentLine());
      next = trap_.target();
    } catch (const RestartRequest&) {
      finishRestart();
    }
  }
}

void Runtime::restartProgram() {
  parts_.closeAllChannels();
  parts_.stopSound();
  throw RestartRequest{};
}

void Runtime::finishRestart() {
  parts_.clearDriverVariables();
  storage_.releaseAll();
  storage_.reportPendingFault();
  trap_.resetErrorTrap();
  trap_.leaveDriver();
}

void Runtime::endProgram(ExitKind kind) {
  if (kind != ExitKind::Internal) {
    screen_.endReportLine();
    parts_.closeAllChannels();
  }
  // The program never changes the equipment word, so only the kind decides.
  parts_.restoreScreen(kind == ExitKind::Normal);
  parts_.stopSound();
  parts_.showCursorAtEnd();
  platform_.installHandlers(nullptr);
  throw ProgramEnd{kind};
}

void Runtime::terminateOnBreak() {
  screen_.writeReportChar(platform::control::kCarriageReturn);
  screen_.writeReportText("*Break*");
  endProgram(ExitKind::Abnormal);
}

void Runtime::onBreakKey() noexcept {
  parts_.silenceFromInterrupt();
  breakFlag_.set();
}

void Runtime::onCriticalError(std::uint8_t dosError) {
  switch (dosError) {
    case 0:
      raiseError(error::kDiskWriteProtect);
    case 2:
      raiseError(error::kDiskNotReady);
    default:
      raiseError(error::kDiskMediaError);
  }
}

void Runtime::onDivideError() {
  raiseError(error::kDivisionByZero);
}

void Runtime::onOverflowTrap() {
  raiseError(error::kOverflow);
}

void Runtime::onTimerTick() {
  // No background-event hook is ever enabled in this program.
}

}  // namespace tarvelin

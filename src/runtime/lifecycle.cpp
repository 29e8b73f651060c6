#include "runtime/lifecycle.h"

namespace tarvelin {

namespace {
constexpr ErrorCode kDiskWriteProtect = 70;
constexpr ErrorCode kDiskNotReady = 71;
constexpr ErrorCode kDiskMediaError = 72;
constexpr ErrorCode kDivisionByZero = 11;
constexpr ErrorCode kOverflow = 6;
}  // namespace

Runtime::Runtime(platform::Platform& platform, RuntimeOptions options)
    : platform_(platform),
      storage_(options.textStorageBytes),
      tones_(platform.sound(), breakFlag_, *this),
      screen_(platform.video(), tones_, printing_),
      keyboard_(platform.keyboard(), breakFlag_, storage_),
      lineEntry_(screen_, keyboard_, tones_, printing_, storage_, *this),
      devices_(platform.disk(), platform.printer(), screen_),
      printer_(platform.printer(), devices_, printing_, storage_),
      lineReader_(devices_, printing_, storage_),
      reports_(screen_, *this),
      driver_(DriverServices{screen_, printing_, keyboard_, lineEntry_, devices_, lineReader_,
                             printer_, storage_, trap_, *this}) {
  storage_.setReporter(&reports_);
}

ExitKind Runtime::startRuntime() {
  try {
    try {
      driver_.clearVariables();
      trap_.resetErrorTrap();
      screen_.initScreen();
      platform_.installHandlers(this);
      screen_.clearScreen();
      devices_.initDevices();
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
        markDriverLevel();
        driver_.runDriver();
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

void Runtime::markDriverLevel() {
  ++driverStarts_;
}

void Runtime::restartProgram() {
  devices_.closeAllChannels();
  stopSound();
  throw RestartRequest{};
}

void Runtime::finishRestart() {
  driver_.clearVariables();
  storage_.releaseAll();
  storage_.reportPendingFault();
  trap_.resetErrorTrap();
  trap_.leaveDriver();
}

void Runtime::endProgram(ExitKind kind) {
  if (kind != ExitKind::Internal) {
    screen_.endScreenLine();
    devices_.closeAllChannels();
  }
  // The program never changes the equipment word, so only the kind decides.
  screen_.restoreScreen(false, kind == ExitKind::Normal);
  stopSound();
  screen_.showCursor(false);
  platform_.installHandlers(nullptr);
  throw ProgramEnd{kind};
}

void Runtime::terminateOnBreak() {
  screen_.writeScreenChar(0x0D);
  screen_.writeScreenText("*Break*");
  endProgram(ExitKind::Abnormal);
}

void Runtime::stopSound() {
  tones_.stopSound();
}

void Runtime::onBreakKey() noexcept {
  tones_.silenceFromInterrupt();
  breakFlag_.set();
}

void Runtime::onCriticalError(std::uint8_t dosError) {
  switch (dosError) {
    case 0:
      raiseError(kDiskWriteProtect);
    case 2:
      raiseError(kDiskNotReady);
    default:
      raiseError(kDiskMediaError);
  }
}

void Runtime::onDivideError() {
  raiseError(kDivisionByZero);
}

void Runtime::onOverflowTrap() {
  raiseError(kOverflow);
}

void Runtime::onTimerTick() {
  // No background-event hook is ever enabled in this program.
}

}  // namespace tarvelin

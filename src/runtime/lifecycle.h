#pragma once

// The frame the Driver runs in: it starts the program once, runs the Driver level that every
// raised error, restart and trapped error unwinds to, ends the program, and handles the
// asynchronous events. It owns the run-time's own single instances; the parts above it are
// reached through ProgramParts.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/platform.h"
#include "runtime/break_flag.h"
#include "runtime/errors.h"
#include "runtime/program_control.h"
#include "runtime/text_storage.h"

namespace tarvelin {

// What the frame starts, restarts and ends in the parts of the program above the run-time.
class ProgramParts {
 public:
  virtual ~ProgramParts() = default;
  // At start, before the handlers are installed: the display mode and the cursor.
  virtual void startScreen() = 0;
  // At start, once the handlers are installed: the cleared screen and the device table.
  virtual void startDevices() = 0;
  [[noreturn]] virtual void runDriver() = 0;
  virtual void clearDriverVariables() = 0;
  virtual void closeAllChannels() = 0;
  virtual void stopSound() = 0;
  // The break handler's part of the sound; touches only atomics.
  virtual void silenceFromInterrupt() noexcept = 0;
  // At the end: the display mode found at start back, and then the cursor shown.
  virtual void restoreScreen(bool normalEnd) = 0;
  virtual void showCursorAtEnd() = 0;
};

struct RuntimeOptions {
  std::size_t textStorageBytes = TextStorage::kDefaultCapacity;
  // Memory of the caller's that holds the texts instead, when it is not empty.
  std::span<std::uint8_t> textArea = {};
};

class Runtime final : public ProgramControl, public platform::InterruptHandlers {
 public:
  Runtime(platform::Platform& platform, ProgramParts& parts, ReportScreen& screen,
          RuntimeOptions options = {});
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the whole program; returns how it ended once the end sequence is done.
  ExitKind startRuntime();

  [[noreturn]] void restartProgram() override;
  [[noreturn]] void endProgram(ExitKind kind) override;
  [[noreturn]] void terminateOnBreak() override;

  void onBreakKey() noexcept override;
  [[noreturn]] void onCriticalError(std::uint8_t dosError) override;
  [[noreturn]] void onDivideError() override;
  [[noreturn]] void onOverflowTrap() override;
  void onTimerTick() override;

  BreakFlag& breakFlag() { return breakFlag_; }
  const BreakFlag& breakFlag() const { return breakFlag_; }
  TextStorage& storage() { return storage_; }
  ErrorTrap& errorTrap() { return trap_; }
  // How often the Driver has been entered: once at the start and once after each restart.
  std::size_t driverStarts() const { return driverStarts_; }

 private:
  [[noreturn]] void runAtDriverLevel();
  void finishRestart();

  platform::Platform& platform_;
  ProgramParts& parts_;
  ReportScreen& screen_;
  BreakFlag breakFlag_;
  TextStorage storage_;
  ErrorTrap trap_;
  ErrorReports reports_;
  std::size_t driverStarts_ = 0;
};

}  // namespace tarvelin

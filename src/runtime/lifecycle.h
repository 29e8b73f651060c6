#pragma once

// The frame the Driver runs in: it builds and owns every single instance of the program,
// starts it once, restarts the Driver, ends the program, and handles the asynchronous events.

#include <cstddef>

#include "console/keyboard.h"
#include "console/line_entry.h"
#include "console/printing.h"
#include "console/screen.h"
#include "console/tones.h"
#include "devices/channels.h"
#include "devices/line_reader.h"
#include "devices/printer.h"
#include "driver/driver.h"
#include "platform/platform.h"
#include "runtime/break_flag.h"
#include "runtime/errors.h"
#include "runtime/program_control.h"
#include "runtime/text_storage.h"

namespace tarvelin {

struct RuntimeOptions {
  std::size_t textStorageBytes = TextStorage::kDefaultCapacity;
};

class Runtime final : public ProgramControl, public platform::InterruptHandlers {
 public:
  explicit Runtime(platform::Platform& platform, RuntimeOptions options = {});
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the whole program; returns how it ended once the end sequence is done.
  ExitKind startRuntime();

  void markDriverLevel();
  [[noreturn]] void restartProgram() override;
  [[noreturn]] void endProgram(ExitKind kind) override;
  [[noreturn]] void terminateOnBreak() override;
  void stopSound();

  void onBreakKey() noexcept override;
  [[noreturn]] void onCriticalError(std::uint8_t dosError) override;
  [[noreturn]] void onDivideError() override;
  [[noreturn]] void onOverflowTrap() override;
  void onTimerTick() override;

  // The instances, for the tests that look inside.
  TextStorage& storage() { return storage_; }
  TextScreen& screen() { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  LineEntry& lineEntry() { return lineEntry_; }
  Devices& devices() { return devices_; }
  PrinterOutput& printerOutput() { return printer_; }
  ErrorTrap& errorTrap() { return trap_; }
  Driver& driver() { return driver_; }
  const BreakFlag& breakFlag() const { return breakFlag_; }
  // How often the Driver has been entered: once at the start and once after each restart.
  std::size_t driverStarts() const { return driverStarts_; }

 private:
  [[noreturn]] void runAtDriverLevel();
  void finishRestart();

  platform::Platform& platform_;
  BreakFlag breakFlag_;
  TextStorage storage_;
  ErrorTrap trap_;
  Printing printing_;
  Tones tones_;
  TextScreen screen_;
  Keyboard keyboard_;
  LineEntry lineEntry_;
  Devices devices_;
  PrinterOutput printer_;
  LineReader lineReader_;
  ErrorReports reports_;
  Driver driver_;
  std::size_t driverStarts_ = 0;
};

}  // namespace tarvelin

#pragma once

// The whole program on one machine: it builds and owns every single instance, wires each to
// the ones it uses, and hands the run-time frame the parts it starts, restarts and ends.

#include "console/keyboard.h"
#include "console/line_entry.h"
#include "console/screen.h"
#include "console/tones.h"
#include "devices/channel_reader.h"
#include "devices/device_table.h"
#include "devices/line_reader.h"
#include "devices/printer.h"
#include "driver/driver.h"
#include "platform/listing_events.h"
#include "platform/platform.h"
#include "runtime/errors.h"
#include "runtime/lifecycle.h"
#include "runtime/print_target.h"
#include "runtime/text_storage.h"

namespace tarvelin {

class Program final : private ProgramParts, private ReportScreen {
 public:
  // The interactive program: the user sees what happens, and types every answer.
  explicit Program(platform::Platform& platform, RuntimeOptions options = {});
  // A run that is told what the Driver does, and gives its answers to the prompt whole
  // (none: they are typed).
  Program(platform::Platform& platform, RuntimeOptions options, platform::ListingEvents& events,
          platform::GivenAnswers* givenAnswers);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs the whole program; returns how it ended once the end sequence is done.
  ExitKind run() { return runtime_.startRuntime(); }

  // The instances that tests look inside.
  TextStorage& storage() { return runtime_.storage(); }
  ErrorTrap& errorTrap() { return runtime_.errorTrap(); }
  std::size_t driverStarts() const { return runtime_.driverStarts(); }
  ChannelReader& channels() { return channels_; }

 private:
  void startScreen() override;
  void startDevices() override;
  [[noreturn]] void runDriver() override;
  void clearDriverVariables() override;
  void closeAllChannels() override;
  void stopSound() override;
  void silenceFromInterrupt() noexcept override;
  void restoreScreen(bool normalEnd) override;
  void showCursorAtEnd() override;

  void writeReportChar(std::uint8_t code) override;
  void writeReportText(std::string_view text) override;
  void endReportLine() override;

  platform::NoListingEvents noEvents_;
  Runtime runtime_;
  Printing printing_;
  Tones tones_;
  TextScreen screen_;
  Keyboard keyboard_;
  LineEntry lineEntry_;
  DeviceTable devices_;
  ChannelReader channels_;
  PrinterOutput printer_;
  LineReader lineReader_;
  Driver driver_;
};

}  // namespace tarvelin

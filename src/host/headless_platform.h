#pragma once

// The machine the program runs on without a screen to draw: the same run-time and Driver, the
// screen kept in memory and never drawn, and a keyboard that types only the names it was
// given. It answers the prompt with each name and Enter in turn, then with Enter alone; it
// presses a key when the error screen waits; and it leaves the listing alone, but for an
// interrupt, which stops it as the abort key would.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cell_grid.h"
#include "host/disk/host_disk.h"
#include "host/given_names.h"
#include "host/printer/host_printer.h"
#include "host/terminal/clock.h"
#include "host/terminal/host_events.h"
#include "host/terminal/signals.h"
#include "host/watched_devices.h"
#include "platform/platform.h"

namespace tarvelin::host {

struct HeadlessOptions {
  std::uint8_t videoMode = 3;
  // One progress line on standard error, redrawn at most ten times a second.
  bool showProgress = false;
};

class HeadlessPlatform final : public platform::Platform,
                               private HostEvents,
                               private platform::Video,
                               private platform::Keyboard,
                               private platform::Sound,
                               private platform::Disk {
 public:
  HeadlessPlatform(HostDisk& disk, HostPrinter& printer, NameTyper& typer, HeadlessOptions options);
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  platform::Video& video() override { return *this; }
  platform::Keyboard& keyboard() override { return *this; }
  platform::Sound& sound() override { return *this; }
  platform::Disk& disk() override { return *this; }
  platform::Printer& printer() override { return printer_; }
  void installHandlers(platform::InterruptHandlers* handlers) override;

  // The end: the printer's held bytes sent and the progress line taken away.
  void finish();

  const platform::CellGrid& screen() const { return grid_; }

 private:
  // HostEvents.
  void serviceEvents() override;
  void beforeWait() override;
  std::uint64_t breaks() const override { return signals_.breaks(); }

  // Video.
  std::uint8_t readVideoMode() override { return startMode_; }
  void setVideoMode(std::uint8_t mode) override;
  void setCursorShape(std::uint8_t startLine, std::uint8_t endLine) override;
  void setCursorPosition(std::uint8_t row, std::uint8_t column) override;
  void scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                std::uint8_t bottom, std::uint8_t right) override;
  void writeCharRun(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> codes,
                    std::uint8_t attribute) override;
  // Keyboard.
  bool keyAvailable() override;
  platform::KeyPair readKey() override;
  // Sound: tones keep their length in the program's count of time and take none of the
  // host's, since nobody hears them.
  std::uint64_t fastTicks() override { return ticks_; }
  void waitUntil(std::uint64_t tick) override;
  void speakerOn(std::uint16_t) override {}
  void speakerOff() override {}
  // Disk.
  std::optional<platform::FileHandle> openFile(const platform::FileControlName& name,
                                               Bytes typed) override;
  platform::RecordRead readRecord(platform::FileHandle file, std::uint32_t record,
                                  std::span<std::uint8_t, platform::kRecordBytes> buffer) override;
  void closeFile(platform::FileHandle file) override;

  bool entryWaits() const { return (cursorStart_ & platform::kHiddenCursorBit) == 0; }
  platform::KeyPair typedKey();
  void showProgress();
  void clearProgress();

  SignalRouter signals_;
  SteadyClock clock_;
  WatchedPrinter printer_;
  HostDisk& hostDisk_;
  HostPrinter& hostPrinter_;
  NameTyper& typer_;
  HeadlessOptions options_;

  std::uint8_t startMode_;
  platform::CellGrid grid_;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  std::uint8_t cursorStart_ = platform::kHiddenCursorBit;
  std::uint64_t ticks_ = 0;

  // Breaks acted on so far: a break during a listing stops it as the abort key does, and the
  // prompt after it ends the program as Ctrl-C there would.
  std::uint64_t breaksActedOn_ = 0;
  bool abortGiven_ = false;

  // Progress: where the file stands, and when the line was last drawn.
  std::uint64_t bytesRead_ = 0;
  std::chrono::nanoseconds lastProgress_{};
  bool progressShown_ = false;
};

}  // namespace tarvelin::host

#pragma once

// The machine the program runs on without a screen to draw: the same run-time and Driver, a
// video that keeps nothing, since nobody looks at it, and no keyboard but what the run needs. It
// gives the prompt each name whole in turn, then the empty answer; it presses a key when the error
// screen waits; and it leaves the listing alone, but for an interrupt, which stops it as the
// abort key would. What it knows of the run it hears from the Driver's listing events, never
// from the screen.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/disk/host_disk.h"
#include "host/given_names.h"
#include "host/printer/host_printer.h"
#include "host/terminal/clock.h"
#include "host/terminal/host_events.h"
#include "host/terminal/signals.h"
#include "platform/listing_events.h"
#include "platform/platform.h"

namespace tarvelin::host {

struct HeadlessOptions {
  std::uint8_t videoMode = 3;
  // One progress line on standard error, redrawn at most ten times a second.
  bool showProgress = false;
};

class HeadlessPlatform final : public platform::Platform,
                               private HostEvents,
                               private platform::ListingEvents,
                               private platform::GivenAnswers,
                               private platform::Video,
                               private platform::Keyboard,
                               private platform::Sound,
                               private platform::Disk {
 public:
  HeadlessPlatform(HostDisk& disk, HostPrinter& printer, GivenNames& names,
                   HeadlessOptions options);
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  platform::Video& video() override { return *this; }
  platform::Keyboard& keyboard() override { return *this; }
  platform::Sound& sound() override { return *this; }
  platform::Disk& disk() override { return *this; }
  platform::Printer& printer() override { return hostPrinter_; }
  void installHandlers(platform::InterruptHandlers* handlers) override;
  // What the program is wired to: it tells the run what happens and takes its answers here.
  platform::ListingEvents& listingEvents() { return *this; }
  platform::GivenAnswers& givenAnswers() { return *this; }

  // The end: the printer's held bytes sent and the progress line taken away.
  void finish();

 private:
  // HostEvents.
  void serviceEvents() override;
  void beforeWait() override;
  std::uint64_t breaks() const override { return signals_.breaks(); }

  // ListingEvents.
  void listingBegan(Bytes name) override;
  void lineShown(Bytes lineNumber) override;
  void listingEnded(platform::ListingEnd) override {}
  void errorScreenShown(std::uint8_t code) override;
  void promptWaits() override;
  // GivenAnswers.
  std::optional<Bytes> takeGivenAnswer() override;

  // Video.
  std::uint8_t readVideoMode() override { return startMode_; }
  void setVideoMode(std::uint8_t) override {}
  void setCursorShape(std::uint8_t, std::uint8_t) override {}
  void setCursorPosition(std::uint8_t, std::uint8_t) override {}
  void scrollUp(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                std::uint8_t) override {}
  void writeCharRun(std::uint8_t, std::uint8_t, std::span<const std::uint8_t>,
                    std::uint8_t) override {}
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

  void showProgress();
  void clearProgress();

  SignalRouter signals_;
  SteadyClock clock_;
  HostDisk& hostDisk_;
  HostPrinter& hostPrinter_;
  GivenNames& names_;
  HeadlessOptions options_;

  std::uint8_t startMode_;
  std::uint64_t ticks_ = 0;

  // Breaks acted on so far: a break during a listing stops it as the abort key does, and the
  // prompt after it reads the keyboard, which ends the program as Ctrl-C there would.
  std::uint64_t breaksActedOn_ = 0;
  bool abortGiven_ = false;
  bool breakAtPrompt_ = false;
  // The error screen waits for its key.
  bool errorWaits_ = false;

  // Progress: where the file stands, the number of the line shown last, and when the line
  // was last drawn.
  std::uint64_t bytesRead_ = 0;
  std::string lineNumber_;
  std::chrono::nanoseconds lastProgress_{};
  bool progressShown_ = false;
};

}  // namespace tarvelin::host

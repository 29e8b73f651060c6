#pragma once

// The machine the program runs on when it runs in a Linux terminal: the terminal's screen,
// keyboard and bell, the host disk and the host printer, and the signals that stand in for the
// PC's asynchronous events. It owns the terminal from construction until finish().

#include <cstdint>

#include "host/disk/host_disk.h"
#include "host/given_names.h"
#include "host/options.h"
#include "host/printer/host_printer.h"
#include "host/terminal/clock.h"
#include "host/terminal/curses_renderer.h"
#include "host/terminal/host_events.h"
#include "host/terminal/signals.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_keyboard.h"
#include "host/terminal/terminal_session.h"
#include "host/terminal/terminal_sound.h"
#include "host/terminal/terminal_video.h"
#include "host/watched_devices.h"
#include "platform/listing_events.h"
#include "platform/platform.h"

namespace tarvelin::host {

class HostPlatform final : public platform::Platform,
                           private HostEvents,
                           private platform::ListingEvents,
                           private platform::GivenAnswers {
 public:
  // Takes over the terminal; throws TerminalUnavailable when there is none that it can use.
  // With `names`, they are given whole at the prompt as it is drawn, and a key is given once
  // the error screen has been shown; the listing hears the user's keys as always. The
  // program is then wired to listingEvents() and givenAnswers().
  HostPlatform(HostDisk& disk, HostPrinter& printer, const TerminalOptions& options,
               GivenNames* names = nullptr);
  ~HostPlatform() override;
  HostPlatform(const HostPlatform&) = delete;
  HostPlatform& operator=(const HostPlatform&) = delete;

  platform::Video& video() override { return video_; }
  platform::Keyboard& keyboard() override {
    return names_ != nullptr ? static_cast<platform::Keyboard&>(typingKeyboard_) : keyboard_;
  }
  platform::Sound& sound() override { return sound_; }
  platform::Disk& disk() override { return disk_; }
  platform::Printer& printer() override { return hostPrinter_; }
  void installHandlers(platform::InterruptHandlers* handlers) override;
  platform::ListingEvents& listingEvents() { return *this; }
  platform::GivenAnswers& givenAnswers() { return *this; }

  // The end: the last screen shown, the printer's held bytes sent, and the terminal given back
  // in its normal mode with that screen left on it.
  void finish();

 private:
  class TypingKeyboard final : public platform::Keyboard {
   public:
    explicit TypingKeyboard(HostPlatform& platform) : platform_(platform) {}
    bool keyAvailable() override;
    platform::KeyPair readKey() override;

   private:
    HostPlatform& platform_;
  };

  // ListingEvents and GivenAnswers, for the names of the command line.
  void listingBegan(Bytes) override { names_->listingBegan(); }
  void lineShown(Bytes) override {}
  void listingEnded(platform::ListingEnd) override {}
  void errorScreenShown(std::uint8_t code) override;
  void promptWaits() override;
  std::optional<Bytes> takeGivenAnswer() override { return names_->nextAnswer(); }

  void serviceEvents() override;
  // A suspend, a resume and a resize, acted on wherever the program happens to be.
  void actOnScreenEvents();
  // The printer's wait check: the screen is brought up to date and its events acted on, and
  // the wait goes on unless the program is to end.
  bool keepWaitingForThePrinter();
  void beforeWait() override;
  std::uint64_t breaks() const override { return signals_.breaks(); }

  static std::uint8_t startupMode(const TerminalOptions& options, const TerminalSession& session);

  SignalRouter signals_;
  TerminalSession session_;
  SteadyClock clock_;
  TtyInput input_;
  CursesRenderer renderer_;
  TerminalVideo video_;
  TerminalKeyboard keyboard_;
  TerminalSound sound_;
  WatchedDisk disk_;
  HostDisk& hostDisk_;
  HostPrinter& hostPrinter_;
  GivenNames* names_;
  TypingKeyboard typingKeyboard_{*this};
  // The error screen waits for the key given for it.
  bool errorWaits_ = false;
  bool finished_ = false;
};

}  // namespace tarvelin::host

#pragma once

// The PC video service on a terminal. Every call changes the text display at once; what the
// terminal shows follows at most once per frame interval, so a burst of output (a line printed
// per listed line) costs a handful of terminal writes. flush() sends what is still held back;
// the platform calls it before every wait and at the end.

#include <chrono>
#include <cstdint>
#include <optional>

#include "host/terminal/clock.h"
#include "host/terminal/display_renderer.h"
#include "host/terminal/host_events.h"
#include "host/terminal/text_display.h"
#include "platform/platform.h"

namespace tarvelin::host {

inline constexpr std::chrono::nanoseconds kFrameInterval{1'000'000'000 / 60};

class TerminalVideo final : public platform::Video {
 public:
  // `startupMode` is the mode the display is found in.
  TerminalVideo(DisplayRenderer& renderer, Clock& clock, HostEvents& events,
                std::uint8_t startupMode, std::chrono::nanoseconds frameInterval = kFrameInterval);

  std::uint8_t readVideoMode() override;
  void setVideoMode(std::uint8_t mode) override;
  void setCursorShape(std::uint8_t startLine, std::uint8_t endLine) override;
  void setCursorPosition(std::uint8_t row, std::uint8_t column) override;
  void scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                std::uint8_t bottom, std::uint8_t right) override;
  // A run is one change, however many cells it holds.
  void writeCharRun(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> codes,
                    std::uint8_t attribute) override;

  // Sends whatever changed and has not gone out yet.
  void flush();
  // Sends the whole display again, for a terminal that lost what it showed.
  void redrawWhole();

  const TextDisplay& display() const { return display_; }

 private:
  // While changes come quickly (a listing makes a handful per printed line, thousands of lines
  // a second), this many pass between two reads of the clock.
  static constexpr unsigned kChangesPerClockRead = 64;

  void entered() { events_.enterCall(); }
  // Ends every call that may change the display: a count, and now and then a read of the
  // clock, which puts out a frame that is due.
  void changed() {
    events_.noteActivity();
    if (!display_.anyChange()) return;
    if (changesBeforeClockRead_ > 0) {
      --changesBeforeClockRead_;
      return;
    }
    readClock();
  }
  // Acts on the signals that arrived, after the change that came before, as if they had come a
  // moment later; then renders if a frame is due.
  void readClock();
  void render(std::chrono::nanoseconds now);

  DisplayRenderer& renderer_;
  Clock& clock_;
  HostEvents& events_;
  std::chrono::nanoseconds frameInterval_;
  TextDisplay display_;
  // Both by the coarse clock.
  std::optional<std::chrono::nanoseconds> lastRender_;
  std::optional<std::chrono::nanoseconds> lastClockRead_;
  unsigned changesBeforeClockRead_ = 0;
};

}  // namespace tarvelin::host

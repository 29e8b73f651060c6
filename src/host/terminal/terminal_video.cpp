#include "host/terminal/terminal_video.h"

namespace tarvelin::host {

TerminalVideo::TerminalVideo(DisplayRenderer& renderer, Clock& clock, HostEvents& events,
                             std::uint8_t startupMode, std::chrono::nanoseconds frameInterval)
    : renderer_(renderer), clock_(clock), events_(events), frameInterval_(frameInterval) {
  display_.setMode(startupMode);
}

std::uint8_t TerminalVideo::readVideoMode() {
  entered();
  return display_.mode();
}

void TerminalVideo::setVideoMode(std::uint8_t mode) {
  display_.setMode(mode);
  changed();
}

void TerminalVideo::setCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  display_.setCursorShape(startLine, endLine);
  changed();
}

void TerminalVideo::setCursorPosition(std::uint8_t row, std::uint8_t column) {
  // A move to where the cursor stands is no change, and does not count towards the next read
  // of the clock.
  if (display_.setCursorPosition(row, column)) {
    changed();
  } else {
    events_.noteActivity();
  }
}

void TerminalVideo::scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                             std::uint8_t left, std::uint8_t bottom, std::uint8_t right) {
  display_.scrollUp(lines, attribute, top, left, bottom, right);
  changed();
}

void TerminalVideo::writeCharRun(std::uint8_t row, std::uint8_t column,
                                 std::span<const std::uint8_t> codes, std::uint8_t attribute) {
  display_.writeRun(row, column, codes, attribute);
  changed();
}

void TerminalVideo::flush() {
  if (!display_.anyChange()) return;
  render(clock_.coarseNow());
}

void TerminalVideo::redrawWhole() {
  renderer_.invalidate();
  display_.markAllChanged();
  flush();
}

void TerminalVideo::readClock() {
  events_.serviceEventsIfAny();
  const auto now = clock_.coarseNow();
  // Changes count as quick while a sixteenth of a frame has not passed since the last read;
  // slower ones have the clock read at each, so that each frame goes out when it is due.
  const bool quick = lastClockRead_ && now - *lastClockRead_ < frameInterval_ / 16;
  changesBeforeClockRead_ = quick ? kChangesPerClockRead - 1 : 0;
  lastClockRead_ = now;
  if (display_.anyChange() && (!lastRender_ || now - *lastRender_ >= frameInterval_)) render(now);
}

void TerminalVideo::render(std::chrono::nanoseconds now) {
  renderer_.render(display_);
  lastRender_ = now;
  // The first change after a frame reads the clock, so that one after a quiet spell goes out
  // at once.
  changesBeforeClockRead_ = 0;
}

}  // namespace tarvelin::host

#include "platform/host/terminal/terminal_video.h"

namespace tarvelin::host {

namespace {
constexpr unsigned kChangesPerClockRead = 16;
}  // namespace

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
  entered();
  display_.setMode(mode);
  changed();
}

void TerminalVideo::setCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  entered();
  display_.setCursorShape(startLine, endLine);
  changed();
}

void TerminalVideo::setCursorPosition(std::uint8_t row, std::uint8_t column) {
  entered();
  display_.setCursorPosition(row, column);
  changed();
}

void TerminalVideo::scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                             std::uint8_t left, std::uint8_t bottom, std::uint8_t right) {
  entered();
  display_.scrollUp(lines, attribute, top, left, bottom, right);
  changed();
}

void TerminalVideo::writeCharAttribute(std::uint8_t code, std::uint8_t attribute) {
  entered();
  display_.write(code, attribute);
  changed();
}

// The run begins at the cursor, which stands at its row and column already.
void TerminalVideo::writeCharRun(std::uint8_t /*row*/, std::uint8_t /*column*/,
                                 std::span<const std::uint8_t> codes, std::uint8_t attribute) {
  entered();
  display_.writeRun(codes, attribute);
  changed();
}

void TerminalVideo::flush() {
  if (!display_.anyChange()) return;
  renderer_.render(display_);
  lastRender_ = clock_.coarseNow();
  changesSinceFrame_ = 0;
}

void TerminalVideo::redrawWhole() {
  renderer_.invalidate();
  display_.markAllChanged();
  flush();
}

void TerminalVideo::entered() {
  events_.enterCall();
}

void TerminalVideo::changed() {
  if (!display_.anyChange()) return;
  // A listing changes the screen a handful of times per printed line, thousands of lines a
  // second: the clock is asked at the first change after a frame and then at every
  // kChangesPerClockRead-th, so a frame goes out that many changes late at most.
  if (changesSinceFrame_++ % kChangesPerClockRead != 0) return;
  const auto now = clock_.coarseNow();
  if (!lastRender_ || now - *lastRender_ >= frameInterval_) {
    renderer_.render(display_);
    lastRender_ = now;
    changesSinceFrame_ = 0;
  }
}

}  // namespace tarvelin::host

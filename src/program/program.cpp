/*
 * Builds the whole program around one platform and joins its parts by reference: runtime_ supplies
 * the break flag and storage the others share, and driver_ receives nearly all of them. Program
 * hands itself to runtime_ as well, and its remaining methods each forward a step to the part that
 * does it.
 */
#include "program/program.h"

namespace tarvelin {

// Delegates with a null givenAnswers, while events stays a reference, so driver_ has a listener in
// both cases.
Program::Program(platform::Platform& platform, RuntimeOptions options)
    : Program(platform, options, noEvents_, nullptr) {}

// Members initialise in their declaration order, not this list's; runtime_ must precede those that
// call breakFlag() or storage() on it.
Program::Program(platform::Platform& platform, RuntimeOptions options,
                 platform::ListingEvents& events, platform::GivenAnswers* givenAnswers)
    : runtime_(platform, *this, *this, options),
      tones_(platform.sound(), runtime_.breakFlag(), runtime_),
      screen_(platform.video(), tones_, printing_),
      keyboard_(platform.keyboard(), runtime_.breakFlag(), runtime_.storage()),
      lineEntry_(screen_, keyboard_, tones_, printing_, runtime_.storage(), runtime_),
      devices_(platform.printer(), screen_),
      channels_(platform.disk(), devices_),
      printer_(platform.printer(), devices_, printing_, runtime_.storage()),
      lineReader_(channels_, printing_, runtime_.storage()),
      driver_(DriverServices{screen_, printing_, keyboard_, lineEntry_, devices_, channels_,
                             lineReader_, printer_, runtime_.storage(), runtime_.errorTrap(),
                             runtime_, events, givenAnswers}) {}

void Program::startScreen() {
  screen_.initScreen();
}

void Program::startDevices() {
  screen_.clearScreen();
  devices_.initDevices();
}

void Program::runDriver() {
  driver_.runDriver();
}

void Program::clearDriverVariables() {
  driver_.clearVariables();
}

void Program::closeAllChannels() {
  channels_.closeAllChannels();
}

void Program::stopSound() {
  tones_.stopSound();
}

// An exception leaving here would end the process through std::terminate.
void Program::silenceFromInterrupt() noexcept {
  tones_.silenceFromInterrupt();
}

void Program::restoreScreen(bool normalEnd) {
  screen_.restoreScreen(false, normalEnd);
}

void Program::showCursorAtEnd() {
  screen_.showCursor(false);
}

// Report output goes straight to screen_, not through channels_.
void Program::writeReportChar(std::uint8_t code) {
  screen_.writeScreenChar(code);
}

void Program::writeReportText(std::string_view text) {
  screen_.writeScreenText(text);
}

void Program::endReportLine() {
  screen_.endScreenLine();
}

}  // namespace tarvelin

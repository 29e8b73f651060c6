#pragma once

// The whole program on the test machine's screen, keyboard and clock, with the real host
// disk and a real host printer target. Like the host, it calls the printer's idle point when
// the program waits: when it tests the keyboard again with nothing typed and nothing printed
// since the last test (the prompt and the error screen), before a tone waits, and at the end.
// At each such wait it types what the test asked for.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/host_disk.h"
#include "host/printer/host_printer.h"
#include "platform/platform.h"
#include "program/program.h"
#include "virtual/virtual_machine.h"

namespace tarvelin::hosttest {

class HostProgram final : public platform::Platform,
                          private platform::Keyboard,
                          private platform::Sound,
                          private platform::Printer {
 public:
  HostProgram(host::DriveMap drives, host::HostPrinter& printer,
              host::LineEnds lineEnds = host::LineEnds::Auto,
              host::Encoding encoding = host::Encoding::Auto)
      : disk_(std::move(drives), lineEnds, encoding), printer_(printer) {
    // As the host wires them: a printer that names its jobs hears of every file opened.
    disk_.setOpenObserver([&printer](const std::string& name) { printer.setListedFile(name); });
  }

  // Typed with Enter when the prompt next waits; `before` runs first, at the wait.
  void answer(std::string text, std::function<void()> before = {}) {
    answers_.push_back({std::move(text), std::move(before)});
  }
  // Runs when the error screen next waits, before the key that ends the wait.
  void atErrorScreen(std::function<void()> respond) {
    errorResponses_.push_back(std::move(respond));
  }

  ExitKind run() {
    Program program(*this);
    const ExitKind kind = program.run();
    printer_.onIdle();
    return kind;
  }

  // The error code shown each time the error screen waited.
  const std::vector<int>& errorsShown() const { return errorsShown_; }
  // Row 20, the progress line, as each key test after printing found it.
  const std::vector<std::string>& progressShown() const { return progressShown_; }

  platform::VirtualMachine vm;

 private:
  struct Answer {
    std::string text;
    std::function<void()> before;
  };

  // Platform.
  platform::Video& video() override { return vm.video(); }
  platform::Keyboard& keyboard() override { return *this; }
  platform::Sound& sound() override { return *this; }
  platform::Disk& disk() override { return disk_; }
  platform::Printer& printer() override { return *this; }
  void installHandlers(platform::InterruptHandlers* handlers) override {
    vm.installHandlers(handlers);
    disk_.setHandlers(handlers);
  }

  // Keyboard.
  bool keyAvailable() override {
    if (vm.keysLeft() == 0 && !activeSinceKeyTest_ && testedEmpty_) waiting();
    if (activeSinceKeyTest_) progressShown_.push_back(vm.rowText(kProgressRow));
    activeSinceKeyTest_ = false;
    const bool available = vm.keyboard().keyAvailable();
    testedEmpty_ = !available;
    return available;
  }
  platform::KeyPair readKey() override { return vm.keyboard().readKey(); }

  // Sound.
  std::uint64_t fastTicks() override { return vm.sound().fastTicks(); }
  void waitUntil(std::uint64_t tick) override {
    printer_.onIdle();
    vm.sound().waitUntil(tick);
  }
  void speakerOn(std::uint16_t divisor) override { vm.sound().speakerOn(divisor); }
  void speakerOff() override { vm.sound().speakerOff(); }

  // Printer.
  bool portPresent(std::uint8_t number) override { return printer_.portPresent(number); }
  std::uint8_t initialisePort(std::uint8_t number) override {
    return printer_.initialisePort(number);
  }
  platform::PrintedRun printChars(std::uint8_t number, Bytes text, platform::RunEnd end) override {
    activeSinceKeyTest_ = true;
    return printer_.printChars(number, text, end);
  }

  void waiting();

  static constexpr int kProgressRow = 20;

  host::HostDisk disk_;
  host::HostPrinter& printer_;
  std::deque<Answer> answers_;
  std::deque<std::function<void()>> errorResponses_;
  std::vector<int> errorsShown_;
  std::vector<std::string> progressShown_;
  bool activeSinceKeyTest_ = true;
  bool testedEmpty_ = false;
};

}  // namespace tarvelin::hosttest

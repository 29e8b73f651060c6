#pragma once

// The whole program on the test machine's screen, keyboard and clock, with either the
// machine's own disk and recording printer or the real host disk and a real host printer
// target. A script answers each prompt when the program waits there and presses a key when
// the error screen waits; before either, as the host does before every wait, the host
// printer lets go of the bytes it holds.
//
// Unlike the hostio tests' HostProgram, the disk and the printer are the test's choice (the
// test machine's own for the reference runs), the answers are made as the run goes (for runs
// of thousands of listings), and the rig stores nothing per listing unless asked to.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/disk/host_disk.h"
#include "host/printer/host_printer.h"
#include "platform/platform.h"
#include "program/program.h"
#include "virtual/virtual_machine.h"

namespace tarvelin::reliability {

class Rig final : public platform::Platform {
 public:
  // nullptr stands for the test machine's own disk or recording printer.
  explicit Rig(host::HostDisk* disk = nullptr, host::HostPrinter* printer = nullptr);

  // What to type at each prompt, asked with the number of the prompt (from 0) when it
  // waits; the empty answer ends the program.
  void onPrompt(std::function<std::string(std::size_t prompt)> answer) {
    answer_ = std::move(answer);
  }
  // Lists each name in turn, then ends.
  void answers(std::vector<std::string> names);
  // Runs when the error screen waits, with the code it shows, before the key that ends the
  // wait.
  void onErrorScreen(std::function<void(int code)> respond) { respond_ = std::move(respond); }
  // The codes are kept in errorsShown() unless a run of thousands of failures says not to.
  void keepErrorsShown(bool keep) { keepErrors_ = keep; }
  // Runs at each key poll of a listing.
  void whileListing(std::function<void()> observe) { listing_ = std::move(observe); }

  ExitKind run(RuntimeOptions options = {});

  // The run-time of the run in progress, or of the last one.
  Program& program() { return *program_; }
  const std::vector<int>& errorsShown() const { return errorsShown_; }

  platform::VirtualMachine vm;

  // Platform.
  platform::Video& video() override { return vm.video(); }
  platform::Keyboard& keyboard() override { return vm.keyboard(); }
  platform::Sound& sound() override { return vm.sound(); }
  platform::Disk& disk() override;
  platform::Printer& printer() override;
  void installHandlers(platform::InterruptHandlers* handlers) override;

 private:
  void atKeyTest();
  bool errorScreenShown() const;
  int codeShown() const;

  host::HostDisk* hostDisk_;
  host::HostPrinter* hostPrinter_;
  std::function<std::string(std::size_t)> answer_;
  std::function<void(int)> respond_;
  std::function<void()> listing_;
  std::vector<int> errorsShown_;
  bool keepErrors_ = true;
  std::size_t prompts_ = 0;
  std::unique_ptr<Program> program_;
};

// A host printer target with a tap on its input: it counts the bytes the program sends, lets
// the test act before a chosen byte, and notes every byte the target refused.
class TappedPrinter final : public host::HostPrinter {
 public:
  struct Refusal {
    std::size_t index;  // of the byte, counted from 1 over the whole run
    std::uint8_t byte;
    std::uint8_t status;
  };

  explicit TappedPrinter(host::HostPrinter& target) : target_(target) {}

  // Runs before each byte goes to the target, with its index.
  void beforeByte(std::function<void(std::size_t index)> action) { before_ = std::move(action); }

  std::size_t sent() const { return sent_; }
  const std::vector<Refusal>& refusals() const { return refusals_; }

  bool portPresent(std::uint8_t printer) override { return target_.portPresent(printer); }
  std::uint8_t initialisePort(std::uint8_t printer) override {
    return target_.initialisePort(printer);
  }
  // Each byte goes to the target as a run of one, so that the test can act between any two.
  platform::PrintedRun printChars(std::uint8_t printer, Bytes text, platform::RunEnd end) override;
  void onIdle() override { target_.onIdle(); }
  void onTermination() override { target_.onTermination(); }
  void setListedFile(const std::string& name) override { target_.setListedFile(name); }
  std::string unavailableReason() const override { return target_.unavailableReason(); }

 private:
  host::HostPrinter& target_;
  std::function<void(std::size_t)> before_;
  std::size_t sent_ = 0;
  std::vector<Refusal> refusals_;
};

// Makes the rig's own recording printer refuse exactly the bytes a host target refused, with
// the same status, and take bytes again once the error screen that followed waits: the same
// answers then give the byte stream the program sent, which is the reference for what the
// host target must hold. Takes over the rig's error screen handler.
void refuseLikeTheHost(Rig& rig, std::vector<TappedPrinter::Refusal> refusals);

// The number of descriptors the process holds open.
std::size_t openDescriptors();

// The bytes the process has allocated and not freed, as its allocator counts them.
std::size_t allocatedBytes();

}  // namespace tarvelin::reliability

#pragma once

// The console on the virtual machine for the fuzz targets: the screen, the tones, the keyboard
// and the line entry, with a stand-in for the run-time frame whose ways out are exceptions.

#include <cstdint>

#include "console/keyboard.h"
#include "console/line_entry.h"
#include "console/screen.h"
#include "console/tones.h"
#include "fuzz_check.h"
#include "virtual/virtual_machine.h"
#include "runtime/break_flag.h"
#include "runtime/print_target.h"
#include "runtime/program_control.h"
#include "runtime/text_storage.h"
#include "runtime/unwind.h"

namespace tarvelin::fuzz {

// Thrown where the program would end on Ctrl-Break.
struct BreakTermination {};

class StandInFrame final : public ProgramControl, public platform::InterruptHandlers {
 public:
  explicit StandInFrame(BreakFlag& breakFlag) : breakFlag_(breakFlag) {}
  void attach(Tones& tones) { tones_ = &tones; }

  // The console has no business restarting or ending the program other than on a break.
  [[noreturn]] void restartProgram() override {
    invariantBroken("no restart from the console", __FILE__, __LINE__);
  }
  [[noreturn]] void endProgram(ExitKind) override {
    invariantBroken("no end from the console", __FILE__, __LINE__);
  }
  [[noreturn]] void terminateOnBreak() override { throw BreakTermination{}; }

  void onBreakKey() noexcept override {
    breakFlag_.set();
    if (tones_ != nullptr) tones_->silenceFromInterrupt();
  }
  [[noreturn]] void onCriticalError(std::uint8_t) override { raiseError(71); }
  [[noreturn]] void onDivideError() override { raiseError(11); }
  [[noreturn]] void onOverflowTrap() override { raiseError(6); }
  void onTimerTick() override {}

 private:
  BreakFlag& breakFlag_;
  Tones* tones_ = nullptr;
};

struct ConsoleMachine {
  explicit ConsoleMachine(std::uint8_t displayMode)
      : vm(displayMode),
        frame(breakFlag),
        tones(vm.sound(), breakFlag, frame),
        screen(vm.video(), tones, printing),
        keyboard(vm.keyboard(), breakFlag, storage),
        entry(screen, keyboard, tones, printing, storage, frame) {
    frame.attach(tones);
    vm.installHandlers(&frame);
    screen.initScreen();
    screen.clearScreen();
  }

  platform::VirtualMachine vm;
  BreakFlag breakFlag;
  StandInFrame frame;
  Printing printing;
  Tones tones;
  TextScreen screen;
  TextStorage storage;
  Keyboard keyboard;
  LineEntry entry;
};

}  // namespace tarvelin::fuzz

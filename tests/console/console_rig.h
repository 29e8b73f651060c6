#pragma once

// The console on the in-memory machine, with a stand-in for the run-time frame that turns the
// program's ways out into exceptions a test can catch.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_names.h"
#include "console/keyboard.h"
#include "console/line_entry.h"
#include "console/screen.h"
#include "console/tones.h"
#include "virtual/virtual_machine.h"
#include "runtime/break_flag.h"
#include "runtime/print_target.h"
#include "runtime/program_control.h"
#include "runtime/text_storage.h"
#include "runtime/unwind.h"

namespace tarvelin::test {

struct BreakTermination {};
struct EndRequested {
  ExitKind kind;
};
struct RestartRequested {};

class FakeFrame final : public ProgramControl, public platform::InterruptHandlers {
 public:
  explicit FakeFrame(BreakFlag& breakFlag) : breakFlag_(breakFlag) {}

  void attach(Tones& tones) { tones_ = &tones; }
  // Runs at every timer tick the machine delivers, to look at the machine mid-call.
  std::function<void()> onTick;

  [[noreturn]] void restartProgram() override { throw RestartRequested{}; }
  [[noreturn]] void endProgram(ExitKind kind) override { throw EndRequested{kind}; }
  [[noreturn]] void terminateOnBreak() override { throw BreakTermination{}; }

  void onBreakKey() noexcept override {
    breakFlag_.set();
    if (tones_ != nullptr) tones_->silenceFromInterrupt();
  }
  [[noreturn]] void onCriticalError(std::uint8_t) override { raiseError(71); }
  [[noreturn]] void onDivideError() override { raiseError(11); }
  [[noreturn]] void onOverflowTrap() override { raiseError(6); }
  void onTimerTick() override {
    if (onTick) onTick();
  }

 private:
  BreakFlag& breakFlag_;
  Tones* tones_ = nullptr;
};

// Every cell's code and attribute, row by row: what two ways of writing must leave alike.
inline std::vector<std::string> cellRows(const platform::VirtualMachine& vm) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string row;
    for (int c = 1; c <= vm.columns(); ++c) {
      row += static_cast<char>(vm.cell(r, c).code);
      row += static_cast<char>(vm.cell(r, c).attribute);
    }
    rows.push_back(row);
  }
  return rows;
}

struct ConsoleRig {
  explicit ConsoleRig(std::uint8_t displayMode = 3,
                      std::size_t storageBytes = TextStorage::kDefaultCapacity)
      : vm(displayMode),
        frame(breakFlag),
        tones(vm.sound(), breakFlag, frame),
        screen(vm.video(), tones, printing),
        storage(storageBytes),
        keyboard(vm.keyboard(), breakFlag, storage),
        entry(screen, keyboard, tones, printing, storage, frame) {
    frame.attach(tones);
    vm.installHandlers(&frame);
    screen.initScreen();
    screen.clearScreen();
  }

  // Both the screen's own cursor and the one it sent to the display.
  ::testing::AssertionResult cursorAt(int row, int column) const {
    const ScreenPosition p = screen.cursorPosition();
    if (p.row == row && p.column == column && vm.cursorRow() == row &&
        vm.cursorColumn() == column) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "screen cursor " << int{p.row} << "," << int{p.column} << ", display cursor "
           << vm.cursorRow() << "," << vm.cursorColumn() << ", wanted " << row << "," << column;
  }

  // Columns `from`..`to` of a row.
  std::string cells(int row, int from, int to) const {
    return vm.rowCodes(row).substr(from - 1, to - from + 1);
  }

  void fillRow(int row, char code) {
    for (int c = 1; c <= vm.columns(); ++c)
      vm.setCell(row, c, {static_cast<std::uint8_t>(code), 7});
  }

  // Texts that leave no room for another text, not even one of a single character.
  std::vector<TextValue> fillStorage() {
    std::vector<TextValue> held;
    for (std::size_t n = 128; n >= 1; n /= 2) {
      try {
        for (;;) held.push_back(storage.make(std::string(n, 'f')));
      } catch (const RuntimeError&) {
      }
    }
    return held;
  }

  std::vector<std::string> snapshot() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= kScreenRows; ++r) rows.push_back(vm.rowCodes(r));
    return rows;
  }

  platform::VirtualMachine vm;
  BreakFlag breakFlag;
  FakeFrame frame;
  Printing printing;
  Tones tones;
  TextScreen screen;
  TextStorage storage;
  Keyboard keyboard;
  LineEntry entry;
};

using test_names::CaseName;

inline std::string textOf(Bytes bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tarvelin::test

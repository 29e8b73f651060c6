#pragma once

// The files and devices on the virtual machine: a fresh machine per test, the device objects
// built on it, a stand-in screen and a stand-in for the run-time's critical-error handler.

#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>

#include "devices/channel_reader.h"
#include "devices/device_table.h"
#include "devices/line_reader.h"
#include "devices/printer.h"
#include "platform/platform.h"
#include "runtime/print_target.h"
#include "runtime/text_storage.h"
#include "runtime/unwind.h"
#include "virtual/virtual_machine.h"

namespace tarvelin::devtest {

// Stands in for the screen, whose width and column SCRN takes at start-up.
struct StandInScreen final : PrintTarget {
  std::uint8_t width = 40;
  std::uint8_t column = 7;
  PrintPosition printPosition() const override { return {width, column}; }
  void printItem(Bytes, ItemEnd) override {}
};

// Raises what the run-time's handler raises for a critical disk error.
struct CriticalErrorRaiser final : platform::InterruptHandlers {
  void onBreakKey() noexcept override {}
  [[noreturn]] void onCriticalError(std::uint8_t dosError) override {
    raiseError(dosError == 0 ? 70 : dosError == 2 ? 71 : 72);
  }
  [[noreturn]] void onDivideError() override { raiseError(11); }
  [[noreturn]] void onOverflowTrap() override { raiseError(6); }
  void onTimerTick() override {}
};

struct DeviceMachine {
  // `channelMemory` is what the Channels are made from.
  explicit DeviceMachine(
      std::pmr::memory_resource& channelMemory = *std::pmr::new_delete_resource())
      : channels{vm.disk(), devices, channelMemory} {
    vm.installHandlers(&handlers);
  }

  platform::VirtualMachine vm;
  CriticalErrorRaiser handlers;
  StandInScreen screen;
  TextStorage storage;
  Printing printing;
  DeviceTable devices{vm.printer(), screen};
  ChannelReader channels;
  LineReader reader{channels, printing, storage};
  PrinterOutput printer{vm.printer(), devices, printing, storage};
};

// The code `action` raised, or 0 when it returned.
template <class Action>
ErrorCode raisedBy(Action&& action) {
  try {
    action();
  } catch (const RuntimeError& error) {
    return error.code;
  }
  return 0;
}

inline std::string bytesText(Bytes bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// "41 0D 0A": a fixture's bytes in a form a test name can carry.
inline std::string hexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
  }
  return out;
}

}  // namespace tarvelin::devtest

#pragma once

#include <string>

#include "host/printer/host_printer.h"
#include "virtual/virtual_machine.h"

namespace tarvelin::hosttest {

// The test machine's recording printer as a host printer target, for the bytes the program
// sends when nothing on the host is in the way.
class RecordingPrinter final : public host::HostPrinter {
 public:
  RecordingPrinter() { vm_.setPortPresent(0, true); }
  bool portPresent(std::uint8_t number) override { return vm_.printer().portPresent(number); }
  std::uint8_t initialisePort(std::uint8_t number) override {
    return vm_.printer().initialisePort(number);
  }
  platform::PrintedRun printChars(std::uint8_t number, Bytes text, platform::RunEnd end) override {
    return vm_.printer().printChars(number, text, end);
  }
  void onIdle() override {}
  const std::string& printed() const { return vm_.printed(); }

 private:
  platform::VirtualMachine vm_;
};

}  // namespace tarvelin::hosttest

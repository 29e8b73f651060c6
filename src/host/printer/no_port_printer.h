#pragma once

#include <span>
#include <string>
#include <utility>

#include "host/printer/host_printer.h"

namespace tarvelin::host {

// A machine with no printer port: chosen with "none" (no reason: there is nothing to
// report), or what a target that could not be opened leaves behind, with the reason.
class NoPortPrinter final : public HostPrinter {
 public:
  explicit NoPortPrinter(std::string reason) : reason_(std::move(reason)) {}

  bool portPresent(std::uint8_t) override {
    enterCall();
    return false;
  }
  std::uint8_t initialisePort(std::uint8_t) override {
    enterCall();
    return platform::printer_status::kIoError | platform::printer_status::kTimeOut;
  }
  platform::PrintedRun printChars(std::uint8_t, Bytes text, platform::RunEnd end) override {
    enterCall();
    if (platform::runLength(text, end) == 0) return {0, platform::printer_status::kReady};
    return {0, platform::printer_status::kIoError | platform::printer_status::kTimeOut};
  }
  void onIdle() override {}
  std::string unavailableReason() const override { return reason_; }

 private:
  std::string reason_;
};

}  // namespace tarvelin::host

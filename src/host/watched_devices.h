#pragma once

// The disk and the printer as the run-time reaches them through the host platform. Each call
// first lets the platform act on the signals that arrived and counts as activity, so that a
// SIGTERM during a listing is noticed at the next record, byte or run of bytes, and a key
// test between printed lines is never mistaken for an idle wait.

#include <cstdint>

#include "host/terminal/host_events.h"
#include "platform/platform.h"

namespace tarvelin::host {

class WatchedDisk final : public platform::Disk {
 public:
  WatchedDisk(platform::Disk& disk, HostEvents& events) : disk_(disk), events_(events) {}

  std::optional<platform::FileHandle> openFile(const platform::FileControlName& name,
                                               Bytes typed) override {
    entered();
    return disk_.openFile(name, typed);
  }
  platform::RecordRead readRecord(platform::FileHandle file, std::uint32_t record,
                                  std::span<std::uint8_t, platform::kRecordBytes> buffer) override {
    entered();
    return disk_.readRecord(file, record, buffer);
  }
  void closeFile(platform::FileHandle file) override {
    entered();
    disk_.closeFile(file);
  }

 private:
  void entered() { events_.enterCall(); }

  platform::Disk& disk_;
  HostEvents& events_;
};

class WatchedPrinter final : public platform::Printer {
 public:
  WatchedPrinter(platform::Printer& printer, HostEvents& events)
      : printer_(printer), events_(events) {}

  bool portPresent(std::uint8_t printer) override {
    entered();
    return printer_.portPresent(printer);
  }
  std::uint8_t initialisePort(std::uint8_t printer) override {
    entered();
    return printer_.initialisePort(printer);
  }
  platform::PrintedRun printChars(std::uint8_t printer, Bytes text, platform::RunEnd end) override {
    entered();
    return printer_.printChars(printer, text, end);
  }

  // Whether the printer was used since the last call; only then has it anything to let go of.
  bool takeUsedSinceIdle() {
    const bool used = usedSinceIdle_;
    usedSinceIdle_ = false;
    return used;
  }

 private:
  void entered() {
    events_.enterCall();
    usedSinceIdle_ = true;
  }

  platform::Printer& printer_;
  HostEvents& events_;
  bool usedSinceIdle_ = false;
};

}  // namespace tarvelin::host

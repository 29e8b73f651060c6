#pragma once

// The disk as the run-time reaches it through the host platform. Each call first lets the
// platform act on the signals that arrived and counts as activity, so that a SIGTERM during a
// listing is noticed at the next record, and a key test between records is never mistaken for
// an idle wait. The host printer does the same itself (HostPrinter::reportTo).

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

}  // namespace tarvelin::host

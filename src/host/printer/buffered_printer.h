#pragma once

// The part every host printer target shares: bytes are gathered into jobs and handed to the
// target. A buffered target holds them back and lets them go at the first byte of each job,
// at every form feed, when the buffer is full and at every idle point, waiting for the result
// each time, so a failure shows on the listing it belongs to. A paced target (a device, a
// pipe) holds nothing of its own: each run is written as it comes, so the program keeps the
// pace of whatever takes the bytes. A failure that only shows at an idle point is kept and
// reported at the next byte, so no failure passes for success.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/control_codes.h"
#include "host/printer/host_printer.h"

namespace tarvelin::host {

class BufferedPrinter : public HostPrinter {
 public:
  static constexpr std::size_t kDefaultBufferBytes = 4096;
  // A buffer size that asks for no buffer at all: the target is paced.
  static constexpr std::size_t kPaced = 0;
  static constexpr std::uint8_t kLpt1 = 0;
  // The form feed ends a page, so what the page holds is let go and its result waited for.
  static constexpr std::uint8_t kFormFeed = platform::control::kFormFeed;

  bool portPresent(std::uint8_t printer) override { return printer == kLpt1; }
  std::uint8_t initialisePort(std::uint8_t printer) override;
  std::uint8_t printChar(std::uint8_t printer, std::uint8_t byte) override;
  // The bytes that only join the buffer are copied in together; the others (the first of a
  // job, a form feed, the one that fills the buffer, the one that reports a held failure) go
  // through printChar, so a run gives exactly what its bytes sent one by one would. A paced
  // target gets the run in one delivery.
  platform::PrintedRun printChars(std::uint8_t printer,
                                  std::span<const std::uint8_t> bytes) override;
  // Lets the held bytes go and ends the job. A failure here cannot be raised (the program
  // is about to wait), so the next byte reports it instead.
  void onIdle() override;
  std::string unreportedFailure() const override;

 protected:
  explicit BufferedPrinter(std::size_t bufferBytes = kDefaultBufferBytes);

  // Each returns the ready status or the status of the failure. A job begins at its first
  // byte and ends at the next idle point, or at a failed delivery, which must leave nothing
  // of the job behind on the target's side: the next byte begins a new job.
  virtual std::uint8_t beginJob() = 0;
  virtual std::uint8_t deliver(std::span<const std::uint8_t> bytes) = 0;
  virtual std::uint8_t endJob() = 0;
  // The delivery of a paced target, which says how many bytes the target took before it
  // refused one; a target that cannot tell takes all or nothing.
  virtual platform::PrintedRun deliverRun(std::span<const std::uint8_t> bytes);

 private:
  std::uint8_t flush();
  platform::PrintedRun printPaced(std::uint8_t printer, std::span<const std::uint8_t> bytes);
  std::uint8_t takeHeldFailure();
  bool jobOpen() const { return jobLimit_ != 0; }
  // How many of `count` bytes for `printer`, from `bytes`, join the open job's buffer
  // without filling it; a form feed never only joins.
  std::size_t joining(std::uint8_t printer, const std::uint8_t* bytes, std::size_t count) const {
    if (printer != kLpt1 || held_ + 1 >= jobLimit_) return 0;
    count = std::min(count, jobLimit_ - 1 - held_);
    const void* formFeed = std::memchr(bytes, kFormFeed, count);
    return formFeed == nullptr ? count : static_cast<const std::uint8_t*>(formFeed) - bytes;
  }

  bool paced_;
  std::size_t bufferBytes_;
  // The held bytes are the first held_ of the buffer, which keeps its full size.
  std::vector<std::uint8_t> buffer_;
  std::size_t held_ = 0;
  // Not 0 while a job is open (the buffer's size, or 1 for a paced target) and 0 while none
  // is, so that whether bytes only join the buffer is one comparison. A failure is only ever
  // held while no job is open: the idle point that keeps it has ended the job, and the next
  // job begins after it is reported.
  std::size_t jobLimit_ = 0;
  std::uint8_t heldFailure_ = 0;
};

}  // namespace tarvelin::host

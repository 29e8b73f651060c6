#pragma once

// The part every host printer target shares: bytes are gathered into jobs and handed to the
// target. A buffered target holds them back and lets them go at the first byte of each job,
// at every form feed, when the buffer is full and at every idle point, waiting for the result
// each time, so a failure shows on the listing it belongs to. A paced target (a device, a
// pipe) holds nothing of its own: each run is written as it comes, so the program keeps the
// pace of whatever takes the bytes. A failure that only shows at an idle point is kept and
// reported at the next byte, so no failure passes for success.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/printer/host_printer.h"
#include "platform/control_codes.h"

namespace tarvelin::host {

class BufferedPrinter : public HostPrinter {
 public:
  static constexpr std::size_t kDefaultBufferBytes = 4096;
  // A buffer size that asks for no buffer at all: the target is paced.
  static constexpr std::size_t kPaced = 0;
  static constexpr std::uint8_t kLpt1 = 0;
  // The form feed ends a page, so what the page holds is let go and its result waited for.
  static constexpr std::uint8_t kFormFeed = platform::control::kFormFeed;

  // The held bytes are reached through a pointer into the buffer.
  BufferedPrinter(const BufferedPrinter&) = delete;
  BufferedPrinter& operator=(const BufferedPrinter&) = delete;

  bool portPresent(std::uint8_t printer) override {
    enterCall();
    return printer == kLpt1;
  }
  std::uint8_t initialisePort(std::uint8_t printer) override;
  // A paced target gets the run as it comes. A buffered one holds the bytes of the text and
  // its line end as they come, except that the first of a job is let go alone, so that a
  // target that cannot take the job says so at its first byte, and that a form feed or the
  // byte that fills the buffer lets the buffer go.
  platform::PrintedRun printChars(std::uint8_t printer, Bytes text, platform::RunEnd end) override;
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
  // refused one; a target that cannot tell takes the text and its line end each whole or not
  // at all.
  virtual platform::PrintedRun deliverRun(Bytes text, platform::RunEnd end);

 private:
  std::uint8_t flush();
  // Opens a job unless one is open; the ready status or the status of the failure.
  std::uint8_t openJob();
  std::uint8_t takeHeldFailure();
  Bytes held() const { return Bytes(buffer_.data(), heldEnd_); }

  bool paced_;
  // The held bytes run from the buffer's start to heldEnd_; the buffer keeps its full size.
  std::vector<std::uint8_t> buffer_;
  std::uint8_t* heldEnd_;
  // A failure is only ever held while no job is open: the idle point that keeps it has ended
  // the job, and the next job begins after it is reported.
  bool jobOpen_ = false;
  std::uint8_t heldFailure_ = 0;
};

}  // namespace tarvelin::host

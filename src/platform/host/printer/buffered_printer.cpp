#include "platform/host/printer/buffered_printer.h"

#include <algorithm>
#include <cstring>

#include "platform/host/printer/status_bits.h"

namespace tarvelin::host {

BufferedPrinter::BufferedPrinter(std::size_t bufferBytes)
    : buffer_(bufferBytes), bufferBytes_(bufferBytes) {}

std::uint8_t BufferedPrinter::initialisePort(std::uint8_t printer) {
  return printer == kLpt1 ? kReadyStatus : kFaultStatus | kTimeOutStatus;
}

std::uint8_t BufferedPrinter::printChar(std::uint8_t printer, std::uint8_t byte) {
  if (printer != kLpt1) return kFaultStatus | kTimeOutStatus;
  if (heldFailure_ != 0) {
    const std::uint8_t failure = heldFailure_;
    heldFailure_ = 0;
    return failure;
  }
  if (!jobOpen_) {
    const std::uint8_t begun = beginJob();
    if (refuses(begun)) return begun;
    jobOpen_ = true;
  }
  buffer_[held_++] = byte;
  if (held_ >= bufferBytes_) return flush();
  return kReadyStatus;
}

platform::PrintedRun BufferedPrinter::printChars(std::uint8_t printer,
                                                 std::span<const std::uint8_t> bytes) {
  // Nearly every run of a listing only joins the open job's buffer.
  if (printer == kLpt1 && heldFailure_ == 0 && jobOpen_ && held_ + bytes.size() < bufferBytes_) {
    if (!bytes.empty()) std::memcpy(buffer_.data() + held_, bytes.data(), bytes.size());
    held_ += bytes.size();
    return {bytes.size(), kReadyStatus};
  }
  platform::PrintedRun run{0, kReadyStatus};
  while (run.accepted < bytes.size()) {
    const bool onlyJoins =
        printer == kLpt1 && heldFailure_ == 0 && jobOpen_ && held_ + 1 < bufferBytes_;
    if (!onlyJoins) {
      run.status = printChar(printer, bytes[run.accepted]);
      if (refuses(run.status)) return run;
      ++run.accepted;
      continue;
    }
    // Up to the byte before the one that fills the buffer.
    const std::size_t count = std::min(bytes.size() - run.accepted, bufferBytes_ - 1 - held_);
    std::memcpy(buffer_.data() + held_, bytes.data() + run.accepted, count);
    held_ += count;
    run.accepted += count;
    run.status = kReadyStatus;
  }
  return run;
}

platform::PrintedRun BufferedPrinter::printCharsThen(std::uint8_t printer,
                                                     std::span<const std::uint8_t> bytes,
                                                     std::span<const std::uint8_t> end) {
  // A listed line and its line end, which only join the open job's buffer, go in together.
  if (printer == kLpt1 && heldFailure_ == 0 && jobOpen_ &&
      held_ + bytes.size() + end.size() < bufferBytes_) {
    if (!bytes.empty()) std::memcpy(buffer_.data() + held_, bytes.data(), bytes.size());
    held_ += bytes.size();
    for (std::uint8_t byte : end) buffer_[held_++] = byte;
    return {bytes.size() + end.size(), kReadyStatus};
  }
  return Printer::printCharsThen(printer, bytes, end);
}

std::uint8_t BufferedPrinter::flush() {
  std::uint8_t result = kReadyStatus;
  if (held_ != 0) result = deliver(std::span(buffer_).first(held_));
  held_ = 0;
  if (refuses(result)) jobOpen_ = false;
  return result;
}

std::string BufferedPrinter::unreportedFailure() const {
  if (heldFailure_ == 0) return {};
  if ((heldFailure_ & kPaperOutStatus) == kPaperOutStatus) return "the printer is out of paper";
  if ((heldFailure_ & kFaultStatus) != 0) return "the printer target could not be written";
  return "the printer took no bytes";
}

void BufferedPrinter::onIdle() {
  if (!jobOpen_) return;
  std::uint8_t result = flush();
  if (!refuses(result)) {
    result = endJob();
    jobOpen_ = false;
  }
  if (refuses(result)) heldFailure_ = result;
}

}  // namespace tarvelin::host

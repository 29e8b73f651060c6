#include "host/printer/buffered_printer.h"

#include <algorithm>
#include <utility>

namespace tarvelin::host {

using namespace platform::printer_status;

// A buffer holds at least the byte being sent.
BufferedPrinter::BufferedPrinter(std::size_t bufferBytes)
    : paced_(bufferBytes == kPaced),
      bufferBytes_(std::max<std::size_t>(bufferBytes, 1)),
      buffer_(bufferBytes_) {}

std::uint8_t BufferedPrinter::initialisePort(std::uint8_t printer) {
  return printer == kLpt1 ? kReady : kIoError | kTimeOut;
}

std::uint8_t BufferedPrinter::takeHeldFailure() {
  return std::exchange(heldFailure_, std::uint8_t{0});
}

std::uint8_t BufferedPrinter::printChar(std::uint8_t printer, std::uint8_t byte) {
  if (paced_) return printPaced(printer, std::span(&byte, 1)).status;
  if (printer != kLpt1) return kIoError | kTimeOut;
  if (heldFailure_ != 0) return takeHeldFailure();
  const bool firstOfJob = !jobOpen();
  if (firstOfJob) {
    const std::uint8_t begun = beginJob();
    if (refusesByte(begun)) return begun;
    jobLimit_ = bufferBytes_;
  }
  buffer_[held_++] = byte;
  if (firstOfJob || byte == kFormFeed || held_ >= bufferBytes_) return flush();
  return kReady;
}

platform::PrintedRun BufferedPrinter::printChars(std::uint8_t printer,
                                                 std::span<const std::uint8_t> bytes) {
  if (paced_) return printPaced(printer, bytes);
  // Nearly every run of a listing only joins the open job's buffer and is one copy.
  platform::PrintedRun run{0, kReady};
  while (run.accepted < bytes.size()) {
    const std::size_t count =
        joining(printer, bytes.data() + run.accepted, bytes.size() - run.accepted);
    if (count == 0) {
      run.status = printChar(printer, bytes[run.accepted]);
      if (refusesByte(run.status)) return run;
      ++run.accepted;
      continue;
    }
    std::copy_n(bytes.begin() + run.accepted, count, buffer_.begin() + held_);
    held_ += count;
    run.accepted += count;
    run.status = kReady;
  }
  return run;
}

platform::PrintedRun BufferedPrinter::printPaced(std::uint8_t printer,
                                                 std::span<const std::uint8_t> bytes) {
  if (printer != kLpt1) return {0, kIoError | kTimeOut};
  if (bytes.empty()) return {0, kReady};
  if (heldFailure_ != 0) return {0, takeHeldFailure()};
  if (!jobOpen()) {
    const std::uint8_t begun = beginJob();
    if (refusesByte(begun)) return {0, begun};
    jobLimit_ = 1;
  }
  const platform::PrintedRun run = deliverRun(bytes);
  if (refusesByte(run.status)) jobLimit_ = 0;
  return run;
}

platform::PrintedRun BufferedPrinter::deliverRun(std::span<const std::uint8_t> bytes) {
  const std::uint8_t status = deliver(bytes);
  return {refusesByte(status) ? 0 : bytes.size(), status};
}

std::uint8_t BufferedPrinter::flush() {
  std::uint8_t result = kReady;
  if (held_ != 0) result = deliver(std::span(buffer_).first(held_));
  held_ = 0;
  if (refusesByte(result)) jobLimit_ = 0;
  return result;
}

std::string BufferedPrinter::unreportedFailure() const {
  if (heldFailure_ == 0) return {};
  if ((heldFailure_ & kPaperOut) == kPaperOut) return "the printer is out of paper";
  if ((heldFailure_ & kIoError) != 0) return "the printer target could not be written";
  return "the printer took no bytes";
}

void BufferedPrinter::onIdle() {
  if (!jobOpen()) return;
  std::uint8_t result = flush();
  if (!refusesByte(result)) {
    result = endJob();
    jobLimit_ = 0;
  }
  if (refusesByte(result)) heldFailure_ = result;
}

}  // namespace tarvelin::host

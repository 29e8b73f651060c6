#include "host/printer/buffered_printer.h"

#include <algorithm>
#include <cstring>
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

std::uint8_t BufferedPrinter::openJob() {
  if (jobOpen_) return kReady;
  const std::uint8_t begun = beginJob();
  jobOpen_ = !refusesByte(begun);
  return begun;
}

platform::PrintedRun BufferedPrinter::printChars(std::uint8_t printer, platform::RunPieces pieces) {
  if (platform::runLength(pieces) == 0) return {0, kReady};
  if (printer != kLpt1) return {0, kIoError | kTimeOut};
  if (heldFailure_ != 0) return {0, takeHeldFailure()};
  bool firstOfJob = !jobOpen_;
  if (const std::uint8_t begun = openJob(); refusesByte(begun)) return {0, begun};
  if (paced_) {
    const platform::PrintedRun run = deliverRun(pieces);
    if (refusesByte(run.status)) jobOpen_ = false;
    return run;
  }
  platform::PrintedRun run{0, kReady};
  for (Bytes piece : pieces) {
    if (!hold(piece, firstOfJob, run)) break;
  }
  return run;
}

bool BufferedPrinter::hold(Bytes piece, bool& firstOfJob, platform::PrintedRun& run) {
  while (!piece.empty()) {
    // The bytes up to the one that lets the buffer go, that one included. A failed delivery
    // is reported at that byte, which counts as refused; the job has ended with it.
    Bytes part = piece.first(firstOfJob ? 1 : std::min(piece.size(), bufferBytes_ - held_));
    if (const void* formFeed = std::memchr(part.data(), kFormFeed, part.size())) {
      part = part.first(
          static_cast<std::size_t>(static_cast<const std::uint8_t*>(formFeed) - part.data()) + 1);
    }
    std::copy(part.begin(), part.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(held_));
    held_ += part.size();
    const bool letGo = firstOfJob || part.back() == kFormFeed || held_ == bufferBytes_;
    firstOfJob = false;
    run.status = letGo ? flush() : kReady;
    if (refusesByte(run.status)) {
      run.accepted += part.size() - 1;
      return false;
    }
    run.accepted += part.size();
    piece = piece.subspan(part.size());
  }
  return true;
}

platform::PrintedRun BufferedPrinter::deliverRun(platform::RunPieces pieces) {
  platform::PrintedRun run{0, kReady};
  for (Bytes piece : pieces) {
    if (piece.empty()) continue;
    run.status = deliver(piece);
    if (refusesByte(run.status)) return run;
    run.accepted += piece.size();
  }
  return run;
}

std::uint8_t BufferedPrinter::flush() {
  std::uint8_t result = kReady;
  if (held_ != 0) result = deliver(std::span(buffer_).first(held_));
  held_ = 0;
  if (refusesByte(result)) jobOpen_ = false;
  return result;
}

std::string BufferedPrinter::unreportedFailure() const {
  if (heldFailure_ == 0) return {};
  if ((heldFailure_ & kPaperOut) == kPaperOut) return "the printer is out of paper";
  if ((heldFailure_ & kIoError) != 0) return "the printer target could not be written";
  return "the printer took no bytes";
}

void BufferedPrinter::onIdle() {
  if (!jobOpen_) return;
  std::uint8_t result = flush();
  if (!refusesByte(result)) {
    result = endJob();
    jobOpen_ = false;
  }
  if (refusesByte(result)) heldFailure_ = result;
}

}  // namespace tarvelin::host

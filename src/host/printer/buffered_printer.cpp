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
  // A held failure and the beginning of a job only arise while no job is open; with one open
  // on LPT1, a run without bytes adds nothing and is refused nothing.
  const bool firstOfJob = !jobOpen_;
  if (firstOfJob || printer != kLpt1) {
    if (platform::runLength(pieces) == 0) return {0, kReady};
    if (printer != kLpt1) return {0, kIoError | kTimeOut};
    if (heldFailure_ != 0) return {0, takeHeldFailure()};
    if (const std::uint8_t begun = openJob(); refusesByte(begun)) return {0, begun};
  }
  if (paced_) {
    const platform::PrintedRun run = deliverRun(pieces);
    if (refusesByte(run.status)) jobOpen_ = false;
    return run;
  }
  // The pieces are copied in as far as the buffer has room, and the bytes copied are looked
  // at once for those that let the buffer go, until the whole run is in.
  Release release{firstOfJob, held_, 0};
  std::size_t copied = 0;
  std::size_t next = 0;  // the piece being copied, of which `offset` bytes are in
  std::size_t offset = 0;
  while (true) {
    while (next < pieces.size() && held_ < bufferBytes_) {
      const Bytes piece = pieces[next].subspan(offset);
      const std::size_t part = std::min(piece.size(), bufferBytes_ - held_);
      std::copy_n(piece.data(), part, buffer_.begin() + static_cast<std::ptrdiff_t>(held_));
      held_ += part;
      copied += part;
      offset += part;
      if (offset == pieces[next].size()) {
        ++next;
        offset = 0;
      }
    }
    if (!letGo(release)) return {copied - release.after - 1, release.status};
    if (next == pieces.size()) return {copied, kReady};
  }
}

bool BufferedPrinter::letGo(Release& release) {
  while (true) {
    std::size_t through = 0;
    const std::span<const std::uint8_t> unseen =
        std::span(buffer_).first(held_).subspan(release.searchFrom);
    if (release.firstOfJob) {
      through = 1;
    } else if (const void* formFeed = std::memchr(unseen.data(), kFormFeed, unseen.size())) {
      through =
          static_cast<std::size_t>(static_cast<const std::uint8_t*>(formFeed) - buffer_.data()) + 1;
    } else if (held_ == bufferBytes_) {
      through = held_;
    } else {
      release.searchFrom = held_;
      return true;
    }
    release.firstOfJob = false;
    const std::uint8_t status = deliver(std::span(buffer_).first(through));
    if (refusesByte(status)) {
      // The job has ended with the failure, so nothing of it stays held.
      release.status = status;
      release.after = held_ - through;
      held_ = 0;
      jobOpen_ = false;
      return false;
    }
    // What came after the byte that let the buffer go has not been looked at yet.
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(through),
              buffer_.begin() + static_cast<std::ptrdiff_t>(held_), buffer_.begin());
    held_ -= through;
    release.searchFrom = 0;
  }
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

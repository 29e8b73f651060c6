#include "host/printer/buffered_printer.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace tarvelin::host {

using namespace platform::printer_status;

// A buffer holds at least the byte being sent.
BufferedPrinter::BufferedPrinter(std::size_t bufferBytes)
    : paced_(bufferBytes == kPaced),
      buffer_(std::max<std::size_t>(bufferBytes, 1)),
      heldEnd_(buffer_.data()) {}

std::uint8_t BufferedPrinter::initialisePort(std::uint8_t printer) {
  enterCall();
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

platform::PrintedRun BufferedPrinter::printChars(std::uint8_t printer, Bytes text,
                                                 platform::RunEnd end) {
  enterCall();
  const std::size_t length = platform::runLength(text, end);
  std::size_t taken = 0;  // the bytes of the run in the buffer or let go
  // A held failure and the beginning of a job only arise while no job is open; with one open
  // on LPT1, a run without bytes adds nothing and is refused nothing.
  if (!jobOpen_ || printer != kLpt1) {
    if (length == 0) return {0, kReady};
    if (printer != kLpt1) return {0, kIoError | kTimeOut};
    if (heldFailure_ != 0) return {0, takeHeldFailure()};
    if (const std::uint8_t begun = openJob(); refusesByte(begun)) return {0, begun};
    if (!paced_) {
      // The first byte of a job goes alone: the text's, or the CR of a line end alone.
      const Bytes first = text.empty() ? platform::runEndBytes(end) : text;
      if (const std::uint8_t status = deliver(first.first(1)); refusesByte(status)) {
        jobOpen_ = false;
        return {0, status};
      }
      taken = 1;
    }
  }
  if (paced_) {
    const platform::PrintedRun run = deliverRun(text, end);
    if (refusesByte(run.status)) jobOpen_ = false;
    return run;
  }
  // The run goes into the buffer as far as the next byte that lets the buffer go: a form feed,
  // or the byte that fills the buffer. Only the text is looked at for a form feed, since a
  // line end has none.
  while (taken < length) {
    std::uint8_t* to = heldEnd_;
    const std::uint8_t* const bufferEnd = buffer_.data() + buffer_.size();
    std::size_t through = std::min(length, taken + static_cast<std::size_t>(bufferEnd - to));
    bool formFeed = false;
    if (taken < text.size()) {
      // The text goes in as far as the part reaches, then is looked at for a form feed: the
      // bytes copied after one are not taken, since the buffer is let go at it.
      const Bytes part = text.first(std::min(through, text.size())).subspan(taken);
      std::uint8_t* const from = to;
      to = std::copy_n(part.data(), part.size(), to);
      if (void* found = std::memchr(from, kFormFeed, part.size())) {
        to = static_cast<std::uint8_t*>(found) + 1;
        formFeed = true;
      }
      taken += static_cast<std::size_t>(to - from);
      if (formFeed) through = taken;
    }
    // The line end's bytes that the part reaches: its CR right after the text, then its LF.
    if (taken == text.size() && taken < through) {
      *to++ = platform::control::kCarriageReturn;
      ++taken;
    }
    if (taken < through) {
      *to++ = platform::control::kLineFeed;
      ++taken;
    }
    heldEnd_ = to;
    // Short of a form feed or a full buffer, the whole run is in.
    if (!formFeed && to != bufferEnd) break;
    const std::uint8_t status = deliver(held());
    heldEnd_ = buffer_.data();
    if (refusesByte(status)) {
      // The job has ended with the failure, so nothing of it stays held. The byte refused is
      // the one that let the buffer go, the last taken.
      jobOpen_ = false;
      return {taken - 1, status};
    }
  }
  return {length, kReady};
}

platform::PrintedRun BufferedPrinter::deliverRun(Bytes text, platform::RunEnd end) {
  platform::PrintedRun run{0, kReady};
  for (Bytes part : {text, platform::runEndBytes(end)}) {
    if (part.empty()) continue;
    run.status = deliver(part);
    if (refusesByte(run.status)) return run;
    run.accepted += part.size();
  }
  return run;
}

std::uint8_t BufferedPrinter::flush() {
  std::uint8_t result = kReady;
  if (!held().empty()) result = deliver(held());
  heldEnd_ = buffer_.data();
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

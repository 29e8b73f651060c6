#include "platform/host/printer/buffered_printer.h"

#include <algorithm>
#include <cstring>

#include "platform/host/printer/printable_copy.h"
#include "platform/host/printer/status_bits.h"

namespace tarvelin::host {

namespace {

// Copies `bytes` to `to`, where onlyJoin has made sure there is room.
void copyInto(std::uint8_t* to, std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
}

// A line end is a byte or two, which cost less copied here than the call would.
constexpr std::size_t kLongestLineEnd = 2;

// The first and the last byte are the whole of an end of one or two bytes.
void copyLineEndInto(std::uint8_t* to, std::span<const std::uint8_t> end) {
  if (end.empty()) return;
  to[0] = end.front();
  to[end.size() - 1] = end.back();
}

}  // namespace

// A buffer holds at least the byte being sent.
BufferedPrinter::BufferedPrinter(std::size_t bufferBytes)
    : bufferBytes_(std::max<std::size_t>(bufferBytes, 1)), buffer_(bufferBytes_) {}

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
  if (!jobOpen()) {
    const std::uint8_t begun = beginJob();
    if (refuses(begun)) return begun;
    jobLimit_ = bufferBytes_;
  }
  buffer_[held_++] = byte;
  if (held_ >= bufferBytes_) return flush();
  return kReadyStatus;
}

platform::PrintedRun BufferedPrinter::printChars(std::uint8_t printer,
                                                 std::span<const std::uint8_t> bytes) {
  // Nearly every run of a listing only joins the open job's buffer.
  if (onlyJoin(printer, bytes.size())) [[likely]] {
    copyInto(buffer_.data() + held_, bytes);
    held_ += bytes.size();
    return {bytes.size(), kReadyStatus};
  }
  return printCharsOneByOne(printer, bytes);
}

platform::PrintedRun BufferedPrinter::printCharsOneByOne(std::uint8_t printer,
                                                         std::span<const std::uint8_t> bytes) {
  platform::PrintedRun run{0, kReadyStatus};
  while (run.accepted < bytes.size()) {
    if (!onlyJoin(printer, 1)) {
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
  const std::size_t count = bytes.size() + end.size();
  if (end.size() > kLongestLineEnd || !onlyJoin(printer, count)) [[unlikely]] {
    return printCharsThenApart(printer, bytes, end);
  }
  std::uint8_t* const to = buffer_.data() + held_;
  held_ += count;
  // The end first, so that nothing is left to do after the copy of the line but return.
  copyLineEndInto(to + bytes.size(), end);
  copyInto(to, bytes);
  return {count, kReadyStatus};
}

platform::PrintedRun BufferedPrinter::printCharsThenApart(std::uint8_t printer,
                                                          std::span<const std::uint8_t> bytes,
                                                          std::span<const std::uint8_t> end) {
  return Printer::printCharsThen(printer, bytes, end);
}

platform::PrintableRun BufferedPrinter::printPrintableThen(std::uint8_t printer,
                                                           std::span<const std::uint8_t> bytes,
                                                           std::span<const std::uint8_t> end) {
  // A listed line goes into the buffer as it is looked at; it is counted as held only once
  // it has proved printable, so a line that did not leaves nothing behind.
  const std::size_t count = bytes.size() + end.size();
  if (end.size() > kLongestLineEnd || !onlyJoin(printer, count)) [[unlikely]] {
    return printPrintableThenApart(printer, bytes, end);
  }
  std::uint8_t* const to = buffer_.data() + held_;
  if (!copyPrintable(to, bytes)) return {};
  copyLineEndInto(to + bytes.size(), end);
  held_ += count;
  return {count, kReadyStatus, true};
}

platform::PrintableRun BufferedPrinter::printPrintableThenApart(std::uint8_t printer,
                                                                std::span<const std::uint8_t> bytes,
                                                                std::span<const std::uint8_t> end) {
  return Printer::printPrintableThen(printer, bytes, end);
}

std::uint8_t BufferedPrinter::flush() {
  std::uint8_t result = kReadyStatus;
  if (held_ != 0) result = deliver(std::span(buffer_).first(held_));
  held_ = 0;
  if (refuses(result)) jobLimit_ = 0;
  return result;
}

std::string BufferedPrinter::unreportedFailure() const {
  if (heldFailure_ == 0) return {};
  if ((heldFailure_ & kPaperOutStatus) == kPaperOutStatus) return "the printer is out of paper";
  if ((heldFailure_ & kFaultStatus) != 0) return "the printer target could not be written";
  return "the printer took no bytes";
}

void BufferedPrinter::onIdle() {
  if (!jobOpen()) return;
  std::uint8_t result = flush();
  if (!refuses(result)) {
    result = endJob();
    jobLimit_ = 0;
  }
  if (refuses(result)) heldFailure_ = result;
}

}  // namespace tarvelin::host

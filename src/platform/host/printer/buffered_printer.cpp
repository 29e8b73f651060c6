#include "platform/host/printer/buffered_printer.h"

#include "platform/host/printer/status_bits.h"

namespace tarvelin::host {

BufferedPrinter::BufferedPrinter(std::size_t bufferBytes) : bufferBytes_(bufferBytes) {
  buffer_.reserve(bufferBytes_);
}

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
  buffer_.push_back(byte);
  if (buffer_.size() >= bufferBytes_) return flush();
  return kReadyStatus;
}

std::uint8_t BufferedPrinter::flush() {
  std::uint8_t result = kReadyStatus;
  if (!buffer_.empty()) result = deliver(buffer_);
  buffer_.clear();
  if (refuses(result)) jobOpen_ = false;
  return result;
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

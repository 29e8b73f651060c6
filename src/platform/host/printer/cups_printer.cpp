/*
 * Streams a job's bytes to a CUPS queue as they come, in the raw format, so that no filter changes
 * them. CupsQueue does the talking to the server; opening a target looks the queue up first and
 * falls back to a NoPortPrinter with the reason.
 */
#include "platform/host/printer/cups_printer.h"

#include <optional>
#include <string>

#include "platform/host/printer/no_port_printer.h"

namespace tarvelin::host {

using namespace platform::printer_status;

std::uint8_t CupsPrinter::beginJob() {
  const std::uint8_t before = queue_.statusBeforeJob();
  if (refusesByte(before)) return before;
  return queue_.beginJob(CUPS_FORMAT_RAW, kCupsJobTitle);
}

std::uint8_t CupsPrinter::deliver(std::span<const std::uint8_t> bytes) {
  return queue_.writeData(bytes);
}

std::uint8_t CupsPrinter::endJob() {
  return queue_.finishJob();
}

std::unique_ptr<HostPrinter> openCupsPrinter(std::string_view queueName, const LibraryNames& names,
                                             std::chrono::milliseconds answerTimeOut) {
  std::string reason;
  std::optional<CupsQueue> queue = findCupsQueue(queueName, names.cups, answerTimeOut, reason);
  if (!queue) return std::make_unique<NoPortPrinter>(reason);
  return std::make_unique<CupsPrinter>(std::move(*queue));
}

std::string cupsQueueProblem(std::string_view queueName, const LibraryNames& names,
                             std::chrono::milliseconds answerTimeOut) {
  std::string reason;
  // Only the reason is wanted; it stays empty when the queue is found, and the queue itself is
  // dropped.
  findCupsQueue(queueName, names.cups, answerTimeOut, reason);
  return reason;
}

}  // namespace tarvelin::host

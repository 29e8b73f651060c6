#include "host/printer/cups_printer.h"

#include <optional>
#include <string>

#include "host/printer/no_port_printer.h"

namespace tarvelin::host {

using namespace platform::printer_status;

std::uint8_t CupsPrinter::beginJob() {
  return queue_.statusBeforeJob();
}

// The queue's job is made with the first bytes let go, by when the listing has opened its
// file, so that the job is named after it.
std::uint8_t CupsPrinter::deliver(std::span<const std::uint8_t> bytes) {
  if (!queue_.jobOpen()) {
    const std::uint8_t begun =
        queue_.beginJob(CUPS_FORMAT_RAW, listed_.empty() ? kCupsJobTitle : listed_.c_str());
    if (refusesByte(begun)) return begun;
  }
  return queue_.writeData(bytes);
}

std::uint8_t CupsPrinter::endJob() {
  return queue_.jobOpen() ? queue_.finishJob() : kReady;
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
  findCupsQueue(queueName, names.cups, answerTimeOut, reason);
  return reason;
}

}  // namespace tarvelin::host

/*
 * Turns a listing's byte runs into one raw job on a CupsQueue. beginJob resets the per-listing
 * state, deliver holds or streams bytes, and endJob sends what is still held and finishes the job.
 * Whether a job exists is read from the queue's open connection, not from a flag here.
 */
#include "host/printer/cups_printer.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/printer/no_port_printer.h"

namespace tarvelin::host {

using namespace platform::printer_status;

std::uint8_t CupsPrinter::beginJob() {
  // The old text stays in listed_, but createJob reads it only after setListedFile has set this
  // flag again.
  fileOpened_ = false;
  beforeOpen_.clear();
  return queue_.statusBeforeJob();
}

std::uint8_t CupsPrinter::createJob() {
  // Emptied before the queue is asked, so after a refusal endJob finds nothing held and does not
  // create the job again.
  const std::vector<std::uint8_t> held = std::exchange(beforeOpen_, {});
  const std::uint8_t begun = queue_.beginJob(CUPS_FORMAT_RAW, listed_.c_str());
  if (refusesByte(begun)) return begun;
  return queue_.writeData(held);
}

std::uint8_t CupsPrinter::deliver(std::span<const std::uint8_t> bytes) {
  if (!queue_.jobOpen()) {
    if (!fileOpened_) {
      beforeOpen_.insert(beforeOpen_.end(), bytes.begin(), bytes.end());
      return kReady;
    }
    const std::uint8_t created = createJob();
    if (refusesByte(created)) return created;
  }
  // createJob has already sent the held bytes, so the order is kept.
  return queue_.writeData(bytes);
}

std::uint8_t CupsPrinter::endJob() {
  // A file opened after the last bytes let go still has its job, with what was held.
  if (!queue_.jobOpen() && fileOpened_ && !beforeOpen_.empty()) {
    const std::uint8_t created = createJob();
    if (refusesByte(created)) return created;
  }
  beforeOpen_.clear();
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
  // The queue found is dropped at once; looking it up creates no job.
  findCupsQueue(queueName, names.cups, answerTimeOut, reason);
  return reason;
}

}  // namespace tarvelin::host

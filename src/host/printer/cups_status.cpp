#include "host/printer/cups_status.h"

#include <array>

#include "platform/platform.h"

namespace tarvelin::host {

using namespace platform::printer_status;

namespace {

// A reason keyword, with the severity suffix that CUPS may put after it taken off. A warning
// means the printer still prints, so it does not count.
bool hasReason(std::string_view reasons, std::string_view keyword) {
  constexpr std::array<std::string_view, 3> kCountingSuffixes{"", "-error", "-report"};
  while (!reasons.empty()) {
    const std::size_t comma = reasons.find(',');
    std::string_view reason = reasons.substr(0, comma);
    reasons = comma == std::string_view::npos ? std::string_view() : reasons.substr(comma + 1);
    while (!reason.empty() && reason.front() == ' ') reason.remove_prefix(1);
    while (!reason.empty() && reason.back() == ' ') reason.remove_suffix(1);
    if (!reason.starts_with(keyword)) continue;
    const std::string_view suffix = reason.substr(keyword.size());
    for (const std::string_view counting : kCountingSuffixes) {
      if (suffix == counting) return true;
    }
  }
  return false;
}

}  // namespace

std::uint8_t statusFromQueueState(const CupsQueueState& state, QueueAsked when) {
  // CUPS leaves a media reason behind after the paper was put in and the queue enabled
  // again; only a queue that is busy or stopped is still waiting for paper.
  const bool waitsForPaper =
      state.printerState == kCupsPrinterProcessing || state.printerState == kCupsPrinterStopped;
  if (waitsForPaper &&
      (hasReason(state.reasons, "media-empty") || hasReason(state.reasons, "media-needed"))) {
    return kPaperOut;
  }
  if (state.printerState == kCupsPrinterStopped || !state.accepting ||
      hasReason(state.reasons, "paused") || hasReason(state.reasons, "offline")) {
    return kTimeOut;
  }
  return when == QueueAsked::AfterRefusal ? kIoError : kReady;
}

}  // namespace tarvelin::host

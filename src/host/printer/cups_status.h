#pragma once

// What a CUPS queue's state means for the printer status bits.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelin::host {

// printer-state: 3 idle, 4 processing, 5 stopped
inline constexpr int kCupsPrinterProcessing = 4;
inline constexpr int kCupsPrinterStopped = 5;

struct CupsQueueState {
  int printerState = 3;
  std::string reasons;  // printer-state-reasons, comma-separated keywords
  bool accepting = true;
};

// Media empty or needed (as an error, a report, or a bare keyword) on a queue that is
// processing or stopped is out of paper and wins over everything else, since a queue that
// ran out of paper is stopped and paused as well; on an idle queue it is a leftover and does
// not count. A stopped, paused or offline queue, or one that accepts no jobs, is a time-out. When
// CUPS has just refused a request and nothing of that explains it, the refusal is an I/O error.
// Otherwise the queue is ready.
enum class QueueAsked : std::uint8_t { BeforeJob, AfterRefusal };
std::uint8_t statusFromQueueState(const CupsQueueState& state, QueueAsked when);

}  // namespace tarvelin::host

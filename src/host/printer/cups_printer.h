#pragma once

// LPT1 on a CUPS queue. The byte stream goes out unchanged as a raw job, since the text
// filter would drop control bytes such as 0Fh; a job runs from the first byte after the
// previous one ended to the next idle point, so each listing is one job. The queue's state is
// asked at that first byte, so a queue that cannot print fails the listing there, but the
// job itself is made only once the listing has opened its file, so that it is named after
// it: the bytes before the open are held until then. A listing whose file never opened
// makes no job, and its held bytes (the 0Fh) go with it: the next listing sends its own.

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/printer/buffered_printer.h"
#include "host/printer/cups_queue.h"
#include "host/printer/open_printer.h"
#include "host/printer/shared_library.h"

namespace tarvelin::host {

inline constexpr const char* kCupsJobTitle = "Tarvelin listing";

class CupsPrinter final : public BufferedPrinter {
 public:
  explicit CupsPrinter(CupsQueue queue) : queue_(std::move(queue)) {
    queue_.setWaitCheck([this] { return keepWaiting(); });
  }

  void setListedFile(const std::string& name) override {
    listed_ = name;
    fileOpened_ = true;
  }

 protected:
  std::uint8_t beginJob() override;
  std::uint8_t deliver(std::span<const std::uint8_t> bytes) override;
  std::uint8_t endJob() override;

 private:
  // Makes the queue's job, named after the listed file, and sends it what was held.
  std::uint8_t createJob();

  CupsQueue queue_;
  std::string listed_;
  // Whether a file was opened since the job's first byte, and the bytes that came before.
  bool fileOpened_ = false;
  std::vector<std::uint8_t> beforeOpen_;
};

// An empty name is the default destination. A queue that does not exist, no server, a
// server that does not answer within `answerTimeOut`, or no libcups under `names.cups`
// gives a printer without a port.
std::unique_ptr<HostPrinter> openCupsPrinter(
    std::string_view queueName, const LibraryNames& names = {},
    std::chrono::milliseconds answerTimeOut = kPrinterTimeOut);

// Why the CUPS queue `queueName` (empty: the default destination) cannot be printed to, in
// one line that names the queue, the server or the library; empty when it can. This is what
// the start-up check asks, before the terminal is taken.
std::string cupsQueueProblem(std::string_view queueName, const LibraryNames& names = {},
                             std::chrono::milliseconds answerTimeOut = kPrinterTimeOut);

}  // namespace tarvelin::host

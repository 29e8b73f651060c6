#pragma once

// LPT1 on a CUPS queue for printers that do not understand the Epson byte stream: each job
// is rendered to a temporary PDF file as its bytes come and printed at its end as a normal,
// filtered CUPS job named after the file listed last. A job that gives no page is no job.

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "pdf/page_geometry.h"
#include "host/printer/buffered_printer.h"
#include "host/printer/cups_queue.h"
#include "host/printer/job_file.h"
#include "host/printer/pdf_job.h"
#include "host/printer/shared_library.h"

namespace tarvelin::host {

// Begins rendering a job into `file`; throws std::runtime_error when it cannot.
using StartRendering =
    std::function<std::unique_ptr<JobRendering>(const pdf::PrinterOptions&, JobFile file)>;

class CupsPdfPrinter final : public BufferedPrinter {
 public:
  CupsPdfPrinter(CupsQueue queue, pdf::PrinterOptions options, StartRendering start)
      : queue_(std::move(queue)), options_(options), start_(std::move(start)) {
    queue_.setWaitCheck([this] { return keepWaiting(); });
  }

  void onTermination() override { rendering_.reset(); }
  void setListedFile(const std::string& name) override { listed_ = name; }

 protected:
  // The queue's state is asked when the job's first byte comes, so a queue out of paper is
  // reported at once; everything else can only fail at the end of the job, and is then
  // reported at the next byte.
  std::uint8_t beginJob() override;
  std::uint8_t deliver(std::span<const std::uint8_t> bytes) override;
  std::uint8_t endJob() override;

 private:
  std::uint8_t submit(const std::filesystem::path& file);

  CupsQueue queue_;
  pdf::PrinterOptions options_;
  StartRendering start_;
  // The job being rendered and the temporary file it goes to, which it removes when it goes.
  std::unique_ptr<JobRendering> rendering_;
  std::filesystem::path file_;
  std::string listed_;
};

// A queue that does not exist, no server, or no libcups under `names.cups` gives a printer
// without a port; the libraries `render` needs are its own.
std::unique_ptr<HostPrinter> openCupsPdfPrinter(std::string_view queueName,
                                                const pdf::PrinterOptions& options,
                                                StartRendering start,
                                                const LibraryNames& names = {});

}  // namespace tarvelin::host

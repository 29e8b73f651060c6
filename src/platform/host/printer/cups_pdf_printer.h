#pragma once

// LPT1 on a CUPS queue for printers that do not understand the Epson byte stream: each job
// is rendered to PDF at its end and printed as a normal, filtered CUPS job.

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "pdf/page_geometry.h"
#include "platform/host/printer/buffered_printer.h"
#include "platform/host/printer/cups_queue.h"
#include "platform/host/printer/shared_library.h"

namespace tarvelin::host {

// Renders one job's printer bytes into a PDF file; throws std::runtime_error on failure.
using PdfRenderer = std::function<void(std::span<const std::uint8_t>, const pdf::PrinterOptions&,
                                       const std::filesystem::path&)>;

class CupsPdfPrinter final : public BufferedPrinter {
 public:
  CupsPdfPrinter(CupsQueue queue, pdf::PrinterOptions options, PdfRenderer render)
      : queue_(std::move(queue)), options_(options), render_(std::move(render)) {
    queue_.setWaitCheck([this] { return keepWaiting(); });
  }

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
  PdfRenderer render_;
  std::vector<std::uint8_t> job_;
};

// A queue that does not exist, no server, or no libcups under `names.cups` gives a printer
// without a port; the libraries `render` needs are its own.
std::unique_ptr<HostPrinter> openCupsPdfPrinter(std::string_view queueName,
                                                const pdf::PrinterOptions& options,
                                                PdfRenderer render, const LibraryNames& names = {});

}  // namespace tarvelin::host

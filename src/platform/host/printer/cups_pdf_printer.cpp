/*
 * Collects a whole job in memory, renders it to a temporary PDF when the job ends, and streams
 * that file to a CUPS queue as one document. The base class's buffer hands its bytes to deliver;
 * endJob then renders them and calls submit, which alone opens a job on the server. A rendering
 * that fails therefore leaves nothing in the queue.
 */
#include "platform/host/printer/cups_pdf_printer.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/host/printer/cups_printer.h"
#include "platform/host/printer/no_port_printer.h"
#include "platform/host/unique_fd.h"

namespace tarvelin::host {

using namespace platform::printer_status;

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// A file of our own in the temporary directory that is gone again once the job is sent.
class TemporaryPdf {
 public:
  TemporaryPdf() {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    std::string name = (error ? std::filesystem::path("/tmp") : directory) / "tarvelin-XXXXXX.pdf";
    // mkstemps writes the chosen name over the six X's and needs the length of the suffix, 4 for
    // ".pdf"; path_ stays empty when no file could be made.
    const UniqueFd fd(::mkstemps(name.data(), 4));
    if (fd.valid()) path_ = name;
  }
  TemporaryPdf(const TemporaryPdf&) = delete;
  TemporaryPdf& operator=(const TemporaryPdf&) = delete;
  ~TemporaryPdf() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::uint8_t CupsPdfPrinter::beginJob() {
  // A job whose rendering failed leaves its bytes here, and they would otherwise be printed ahead
  // of the new ones.
  job_.clear();
  return queue_.statusBeforeJob();
}

std::uint8_t CupsPdfPrinter::deliver(std::span<const std::uint8_t> bytes) {
  job_.insert(job_.end(), bytes.begin(), bytes.end());
  return kReady;
}

std::uint8_t CupsPdfPrinter::endJob() {
  const TemporaryPdf file;
  if (file.path().empty()) return kIoError;
  try {
    render_(job_, options_, file.path());
  } catch (const std::runtime_error&) {
    // A job that cannot be rendered never reaches the printer, which to the user is what a
    // printer fault looks like.
    return kIoError;
  }
  job_.clear();
  return submit(file.path());
}

std::uint8_t CupsPdfPrinter::submit(const std::filesystem::path& file) {
  const UniqueFd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return kIoError;
  const std::uint8_t begun = queue_.beginJob(CUPS_FORMAT_PDF, kCupsJobTitle);
  if (refusesByte(begun)) return begun;
  std::vector<std::uint8_t> chunk(kChunkBytes);
  bool readFailed = false;
  for (;;) {
    const ssize_t n = ::read(in.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    // The end of the file and a read error both leave the loop, because the server's job is still
    // open and has to be finished.
    if (n <= 0) {
      readFailed = n < 0;
      break;
    }
    const std::uint8_t written =
        queue_.writeData(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n)));
    // writeData has already ended the job when it refuses, so finishJob is not called.
    if (refusesByte(written)) return written;
  }
  const std::uint8_t finished = queue_.finishJob();
  // A failed read turns only a good finish into an I/O error; a refusal by the queue is returned
  // as it is.
  return readFailed && !refusesByte(finished) ? kIoError : finished;
}

std::unique_ptr<HostPrinter> openCupsPdfPrinter(std::string_view queueName,
                                                const pdf::PrinterOptions& options,
                                                PdfRenderer render, const LibraryNames& names) {
  std::string reason;
  std::optional<CupsQueue> queue = findCupsQueue(queueName, names.cups, kPrinterTimeOut, reason);
  if (!queue) return std::make_unique<NoPortPrinter>(reason);
  return std::make_unique<CupsPdfPrinter>(std::move(*queue), options, std::move(render));
}

}  // namespace tarvelin::host

/*
 * Turns the base class's job calls into one rendering and one queue submission. beginJob asks the
 * queue for its status and starts a rendering on a new temporary file, deliver feeds it, and
 * endJob finishes it and has submit copy the file to the queue in chunks. The rendering must
 * outlive the submission, because the file goes away with it.
 */
#include "host/printer/cups_pdf_printer.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "host/printer/cups_printer.h"
#include "host/printer/no_port_printer.h"
#include "host/unique_fd.h"

namespace tarvelin::host {

using namespace platform::printer_status;

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// The media names of IPP, which every CUPS queue and IPP printer knows.
const char* mediaName(pdf::Paper paper) {
  return paper == pdf::Paper::A4 ? "iso_a4_210x297mm" : "na_letter_8.5x11in";
}

}  // namespace

std::uint8_t CupsPdfPrinter::beginJob() {
  rendering_.reset();
  const std::uint8_t before = queue_.statusBeforeJob();
  if (refusesByte(before)) return before;
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  std::string reason;
  // When the system names no temporary directory, /tmp serves instead.
  std::optional<JobFile> file = JobFile::createTemporary(error ? "/tmp" : directory, reason);
  if (!file) return kIoError;
  // The path is kept before the file is moved into the rendering, because submit opens the file
  // again by name.
  file_ = file->path();
  try {
    rendering_ = start_(options_, std::move(*file));
  } catch (const std::runtime_error&) {
    return kIoError;
  }
  return kReady;
}

std::uint8_t CupsPdfPrinter::deliver(std::span<const std::uint8_t> bytes) {
  if (rendering_ && rendering_->feed(bytes)) return kReady;
  // A job that cannot be rendered never reaches the printer, which to the user is what a
  // printer fault looks like.
  rendering_.reset();
  return kIoError;
}

std::uint8_t CupsPdfPrinter::endJob() {
  if (!rendering_) return kIoError;
  std::uint8_t result = kReady;
  try {
    // When finish returns false nothing is submitted and the result stays ready, so a job without
    // a page is no failure.
    if (rendering_->finish(listed_.empty() ? kCupsJobTitle : listed_)) result = submit(file_);
  } catch (const std::runtime_error&) {
    result = kIoError;
  }
  // Only now may the rendering go, since submit has read the file through its path.
  rendering_.reset();
  return result;
}

std::uint8_t CupsPdfPrinter::submit(const std::filesystem::path& file) {
  const UniqueFd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return kIoError;
  // Like a PDF given to lp: the queue's and the user's defaults apply, and a paper the user
  // chose is the job's media.
  CupsJobOptions options{.destinationDefaults = true};
  if (options_.paperChosen) options.given.emplace_back("media", mediaName(options_.paper));
  const std::uint8_t begun =
      queue_.beginJob(CUPS_FORMAT_PDF, listed_.empty() ? kCupsJobTitle : listed_.c_str(), options);
  if (refusesByte(begun)) return begun;
  std::vector<std::uint8_t> chunk(kChunkBytes);
  bool readFailed = false;
  for (;;) {
    const ssize_t n = ::read(in.get(), chunk.data(), chunk.size());
    // A read interrupted by a signal is tried again; a file of 150,000 bytes comes as 65,536,
    // 65,536 and 18,928, then 0 ends the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      readFailed = n < 0;
      break;
    }
    const std::uint8_t written =
        queue_.writeData(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n)));
    if (refusesByte(written)) return written;
  }
  const std::uint8_t finished = queue_.finishJob();
  // The queue's job is finished even after a failed read; a refusal by the queue takes precedence
  // over the read error.
  return readFailed && !refusesByte(finished) ? kIoError : finished;
}

std::unique_ptr<HostPrinter> openCupsPdfPrinter(std::string_view queueName,
                                                const pdf::PrinterOptions& options,
                                                StartRendering start, const LibraryNames& names) {
  std::string reason;
  std::optional<CupsQueue> queue = findCupsQueue(queueName, names.cups, kPrinterTimeOut, reason);
  if (!queue) return std::make_unique<NoPortPrinter>(reason);
  return std::make_unique<CupsPdfPrinter>(std::move(*queue), options, std::move(start));
}

}  // namespace tarvelin::host

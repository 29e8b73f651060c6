#include "host/printer/pdf_printer.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "host/printer/job_file.h"
#include "host/printer/load_pdf_libraries.h"
#include "host/printer/pdf_job.h"
#include "host/stderr_text.h"
#include "pdf/font_lookup.h"
#include "pdf/pdf_renderer.h"

namespace tarvelin::host {
namespace {

namespace status = platform::printer_status;

constexpr std::size_t kLongestTitle = 255;
// NAME-YYYYMMDD-HHMMSS-NNNN.pdf within the 255 bytes of a file name, the escapes included.
constexpr std::size_t kLongestFileName = 200;
constexpr std::size_t kLongestShownPath = 4096;

class PdfPrinter final : public HostPrinter {
 public:
  PdfPrinter(std::filesystem::path dir, const pdf::PrinterOptions& options,
             const LibraryNames& names)
      : dir_(std::move(dir)), options_(options) {
    const std::optional<pdf::PdfLibraries> libraries = loadPdfLibraries(names, reason_);
    if (!libraries) return;
    std::error_code error;
    std::filesystem::create_directories(dir_, error);
    if (!std::filesystem::is_directory(dir_, error)) {
      reason_ = "pdf:" + dir_.string() + " is not a directory that can be made";
      return;
    }
    try {
      renderer_.emplace(*libraries, pdf::findMonospaceFonts(*libraries->fontconfig));
    } catch (const std::runtime_error& failure) {
      reason_ = std::string("cannot render PDFs: ") + failure.what();
    }
  }

  bool portPresent(std::uint8_t printer) override {
    enterCall();
    return hasPort(printer);
  }

  std::uint8_t initialisePort(std::uint8_t printer) override {
    enterCall();
    return hasPort(printer) ? status::kReady : status::kIoError;
  }

  // The pages the bytes complete are drawn and written before the call returns.
  platform::PrintedRun printChars(std::uint8_t printer, Bytes text, platform::RunEnd end) override {
    enterCall();
    const std::size_t length = platform::runLength(text, end);
    if (length == 0) return {0, status::kReady};
    if (!hasPort(printer)) return {0, status::kIoError};
    if (std::exchange(lastJobFailed_, false)) return {0, status::kIoError};
    if (!job_) {
      std::string ignored;
      std::optional<JobFile> file = JobFile::createTemporary(dir_, ignored);
      if (!file) return {0, status::kIoError};
      job_.emplace(*renderer_, options_, std::move(*file));
      stamp_ = jobStamp();
    }
    // A job that fails is dropped whole, so none of the run counts as printed.
    if (!job_->feed(text) || !job_->feed(platform::runEndBytes(end))) {
      job_.reset();
      return {0, status::kIoError};
    }
    return {length, status::kReady};
  }

  void onIdle() override {
    if (!job_) return;
    try {
      std::string error;
      if (job_->finish(title()) && !job_->file().publish(fileName(), stamp_, error)) {
        throw std::runtime_error(error);
      }
    } catch (const std::runtime_error&) {
      lastJobFailed_ = true;
    }
    job_.reset();
  }

  void onTermination() override { job_.reset(); }

  void setListedFile(const std::string& name) override { listed_ = name; }

  std::string unavailableReason() const override { return reason_; }
  std::string unreportedFailure() const override {
    if (!lastJobFailed_) return {};
    return "the PDF could not be written in " +
           escapedForTerminal(dir_.string(), kLongestShownPath);
  }
  std::string takeUnreportedFailure() override {
    std::string failure = unreportedFailure();
    lastJobFailed_ = false;
    return failure;
  }

 private:
  bool hasPort(std::uint8_t printer) const { return printer == 0 && renderer_; }

  // A host name need not be UTF-8, and a document's title and its file's name are read as
  // text, so what is made of the name is its escaped form; the file's name is kept short
  // enough for the stamp after it.
  std::string title() const {
    return listed_.empty() ? std::string(kUnnamedJob) : escapedForTerminal(listed_, kLongestTitle);
  }
  std::string fileName() const {
    if (listed_.empty()) return std::string(kUnnamedJob);
    std::string name = escapedForTerminal(listed_, kLongestFileName);
    // Every byte escaped takes four: so many of them cut the name shorter.
    if (name.size() > kLongestFileName) name = escapedForTerminal(listed_, kLongestFileName / 4);
    return name;
  }

  std::filesystem::path dir_;
  pdf::PrinterOptions options_;
  std::string reason_;
  std::optional<pdf::PdfRenderer> renderer_;
  // The job in progress, begun with its first byte.
  std::optional<PdfJob> job_;
  std::string stamp_;
  std::string listed_;
  bool lastJobFailed_ = false;
};

}  // namespace

std::unique_ptr<HostPrinter> openPdfPrinter(const std::filesystem::path& dir,
                                            const pdf::PrinterOptions& options,
                                            const LibraryNames& names) {
  return std::make_unique<PdfPrinter>(dir, options, names);
}

void renderPdf(const pdf::PdfLibraries& libraries, std::span<const std::uint8_t> job,
               const pdf::PrinterOptions& options, const std::filesystem::path& file) {
  pdf::PdfRenderer renderer(libraries, pdf::findMonospaceFonts(*libraries.fontconfig));
  std::string error;
  std::optional<JobFile> output = JobFile::replace(file, error);
  if (!output) throw std::runtime_error(error);
  PdfJob pdfJob(renderer, options, std::move(*output));
  try {
    pdfJob.feed(job);
    pdfJob.finish(kUnnamedJob);
  } catch (const std::runtime_error&) {
    pdfJob.file().discard();
    throw;
  }
}

void renderPdf(std::span<const std::uint8_t> job, const pdf::PrinterOptions& options,
               const std::filesystem::path& file) {
  renderPdf(requirePdfLibraries(), job, options, file);
}

}  // namespace tarvelin::host

#include "platform/host/printer/pdf_printer.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "epson/interpreter.h"
#include "pdf/font_lookup.h"
#include "pdf/pdf_renderer.h"
#include "platform/host/printer/job_file.h"
#include "platform/host/printer/load_pdf_libraries.h"

namespace tarvelin::host {
namespace {

namespace status = platform::printer_status;

// Renders `job` into `file` and closes it; throws on failure, leaving the file to the caller.
void writeDocument(pdf::PdfRenderer& renderer, std::span<const std::uint8_t> job,
                   const pdf::PrinterOptions& options, JobFile& file) {
  const std::vector<epson::Page> pages = epson::interpret(job);
  renderer.render(pages, options, [&file](std::span<const unsigned char> bytes) {
    return file.write(bytes.data(), bytes.size());
  });
  if (!file.close()) throw std::runtime_error("cannot write " + file.path().string());
  // A directory removed while the job was printing takes the finished file with it.
  std::error_code error;
  if (!std::filesystem::exists(file.path(), error)) {
    throw std::runtime_error(file.path().string() + " has gone");
  }
}

class PdfPrinter final : public HostPrinter {
 public:
  PdfPrinter(std::filesystem::path dir, const pdf::PrinterOptions& options,
             const LibraryNames& names)
      : dir_(std::move(dir)), options_(options) {
    // Each failure here leaves the renderer empty and the reason set; the port then counts as
    // absent, and no exception leaves the constructor for a missing library or font.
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

  bool portPresent(std::uint8_t printer) override { return printer == 0 && renderer_; }

  std::uint8_t initialisePort(std::uint8_t printer) override {
    return portPresent(printer) ? status::kReady : status::kIoError;
  }

  std::uint8_t printChar(std::uint8_t printer, std::uint8_t byte) override {
    if (!portPresent(printer)) return status::kIoError;
    if (std::exchange(lastJobFailed_, false)) return status::kIoError;
    if (!file_) {
      std::string ignored;
      file_ = JobFile::create(dir_, jobStamp(), ignored);
      if (!file_) return status::kIoError;
    }
    job_.push_back(byte);
    return status::kReady;
  }

  void onIdle() override {
    if (!file_) return;
    JobFile file = std::move(*file_);
    file_.reset();
    const std::vector<std::uint8_t> job = std::exchange(job_, {});
    try {
      writeDocument(*renderer_, job, options_, file);
    } catch (const std::runtime_error&) {
      file.discard();
      lastJobFailed_ = true;
    }
  }

  std::string unavailableReason() const override { return reason_; }
  std::string unreportedFailure() const override {
    return lastJobFailed_ ? "the PDF could not be written in " + dir_.string() : std::string();
  }

 private:
  std::filesystem::path dir_;
  pdf::PrinterOptions options_;
  std::string reason_;
  std::optional<pdf::PdfRenderer> renderer_;
  // The file of the job in progress, made when its first byte arrived.
  std::optional<JobFile> file_;
  std::vector<std::uint8_t> job_;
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
  try {
    writeDocument(renderer, job, options, *output);
  } catch (const std::runtime_error&) {
    output->discard();
    throw;
  }
}

void renderPdf(std::span<const std::uint8_t> job, const pdf::PrinterOptions& options,
               const std::filesystem::path& file) {
  renderPdf(requirePdfLibraries(), job, options, file);
}

}  // namespace tarvelin::host

#include "host/printer/pdf_job.h"

#include <stdexcept>

#include "host/stderr_text.h"

namespace tarvelin::host {

namespace {
constexpr std::size_t kLongestTitle = 255;
}  // namespace

PdfJob::PdfJob(pdf::PdfRenderer& renderer, const pdf::PrinterOptions& options, JobFile file)
    : renderer_(renderer),
      options_(options),
      file_(std::move(file)),
      interpreter_([this](const epson::Page& page) { takePage(page); }) {}

// The interpreter's pages come here from inside feed(), so a failure is kept, not thrown.
void PdfJob::takePage(const epson::Page& page) {
  if (failed_) return;
  try {
    if (!document_) {
      document_.emplace(renderer_, options_, [this](std::span<const unsigned char> bytes) {
        return file_.write(bytes.data(), bytes.size());
      });
    }
    document_->drawPage(page);
  } catch (const std::runtime_error&) {
    failed_ = true;
  }
}

bool PdfJob::feed(std::span<const std::uint8_t> bytes) {
  if (!failed_) interpreter_.feed(bytes);
  return !failed_;
}

bool PdfJob::finish(const std::string& title) {
  if (!failed_) interpreter_.finish();
  if (failed_) throw std::runtime_error("cannot write " + file_.path().string());
  if (!document_) {
    file_.close();
    return false;
  }
  // The document's metadata must be UTF-8, or the whole document is refused.
  document_->setTitle(escapedForTerminal(title, kLongestTitle));
  document_->finish();
  document_.reset();
  if (!file_.close()) throw std::runtime_error("cannot write " + file_.path().string());
  return true;
}

}  // namespace tarvelin::host

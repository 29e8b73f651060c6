#pragma once

// One print job on its way to a PDF file: the bytes go to the interpreter as they come, each
// page it finishes is drawn at once and its part of the document written to the file, so a
// job of any length holds one page. The document is begun with the job's first page, so a
// job that gives no page writes nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "epson/interpreter.h"
#include "pdf/page_geometry.h"
#include "pdf/pdf_renderer.h"
#include "host/printer/job_file.h"

namespace tarvelin::host {

// A job being rendered into a PDF file as its bytes come.
class JobRendering {
 public:
  virtual ~JobRendering() = default;
  // False once a page could not be drawn or written; the job is then lost.
  virtual bool feed(std::span<const std::uint8_t> bytes) = 0;
  // Ends the document under `title` and closes the file: false when the job gave no page (the
  // file is then empty). Throws std::runtime_error when the document could not be written.
  virtual bool finish(const std::string& title) = 0;
};

class PdfJob final : public JobRendering {
 public:
  PdfJob(pdf::PdfRenderer& renderer, const pdf::PrinterOptions& options, JobFile file);
  PdfJob(const PdfJob&) = delete;
  PdfJob& operator=(const PdfJob&) = delete;

  bool feed(std::span<const std::uint8_t> bytes) override;
  bool finish(const std::string& title) override;
  JobFile& file() { return file_; }

 private:
  void takePage(const epson::Page& page);

  pdf::PdfRenderer& renderer_;
  pdf::PrinterOptions options_;
  JobFile file_;
  std::optional<pdf::PdfDocument> document_;
  epson::Interpreter interpreter_;
  bool failed_ = false;
};

}  // namespace tarvelin::host

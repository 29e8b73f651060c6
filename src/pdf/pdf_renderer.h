#pragma once

// Draws printed pages into a PDF document: each character at the exact place the print head
// struck it (the carriage's left end 0.4 inch into the form, then the cell's position), the
// font scaled to the cell's width and to the height of a 6-lines-per-inch line, so that
// box-drawing characters join in both directions. The text goes in as text with its Unicode
// meaning, so it can be selected and searched.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "epson/page_model.h"
#include "pdf/glyph_fonts.h"
#include "pdf/page_geometry.h"
#include "pdf/pdf_libraries.h"

namespace tarvelin::pdf {

// Takes the next bytes of the document; false when they could not be written.
using ByteSink = std::function<bool(std::span<const unsigned char>)>;

class PdfRenderer;

// One document in the making. Each page is drawn and handed to the sink as it comes; only
// what the end of a PDF needs (the font subsets, the page tree) is kept until finish(). A
// document dropped before finish() sends nothing more.
class PdfDocument {
 public:
  PdfDocument(PdfRenderer& renderer, const PrinterOptions& options, ByteSink sink);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Throws std::runtime_error when the page cannot be drawn or the sink refuses its bytes.
  void drawPage(const epson::Page& page);
  // The title the document is shown under; set any time before finish().
  void setTitle(const std::string& title);
  // Writes the end of the document; throws std::runtime_error as drawPage() does.
  void finish();

 private:
  struct Output;
  void check();

  PdfRenderer& renderer_;
  PrinterOptions options_;
  std::unique_ptr<Output> output_;
};

class PdfRenderer {
 public:
  PdfRenderer(const PdfLibraries& libraries, const MonospaceFonts& fonts)
      : cairo_(libraries.cairo), fonts_(libraries, fonts) {}

  // One PDF page per printed page. Throws std::runtime_error when the document cannot be
  // made or the sink refuses its bytes.
  void render(std::span<const epson::Page> pages, const PrinterOptions& options,
              const ByteSink& sink);

 private:
  friend class PdfDocument;

  std::shared_ptr<const CairoLibrary> cairo_;
  GlyphFonts fonts_;
};

}  // namespace tarvelin::pdf

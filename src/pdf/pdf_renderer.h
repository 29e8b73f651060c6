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

#include "epson/page_model.h"
#include "pdf/glyph_fonts.h"
#include "pdf/page_geometry.h"
#include "pdf/pdf_libraries.h"

namespace tarvelin::pdf {

// Takes the next bytes of the document; false when they could not be written.
using ByteSink = std::function<bool(std::span<const unsigned char>)>;

class PdfRenderer {
 public:
  PdfRenderer(const PdfLibraries& libraries, const MonospaceFonts& fonts)
      : cairo_(libraries.cairo), fonts_(libraries, fonts) {}

  // One PDF page per printed page. Throws std::runtime_error when the document cannot be
  // made or the sink refuses its bytes.
  void render(std::span<const epson::Page> pages, const PrinterOptions& options,
              const ByteSink& sink);

 private:
  std::shared_ptr<const CairoLibrary> cairo_;
  GlyphFonts fonts_;
};

}  // namespace tarvelin::pdf

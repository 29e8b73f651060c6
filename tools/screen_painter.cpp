/*
 * Turns a grid of code page bytes into a cairo image, parses the cursor position to draw on it and
 * writes the result as a PNG. The fonts are loaded once, when the painter is built, and serve each
 * later paint. Painting goes from back to front: black ground, then all glyphs, then the cursor.
 */
#include "tools/screen_painter.h"

#include <charconv>
#include <vector>

#include "platform/code_page.h"
#include "host/printer/load_pdf_libraries.h"

namespace tarvelin::tools {
namespace {

// The PC's underline cursor covers the two scan lines above the bottom one of the cell.
constexpr double kCursorTop = 13.0 / 16;
// In a cell 20 pixels high the cursor runs from 16.25 to 18.75 pixels below the cell's top.
constexpr double kCursorBottom = 15.0 / 16;

struct ContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// The whole text has to be one number from 0 to limit - 1. Empty text, a leading blank or plus
// sign, trailing characters and values too large for an int all give nothing.
std::optional<int> numberIn(std::string_view text, int limit) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value >= limit) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Splits at the first comma, so "79,24" is the last cell and "1,2,3" fails because "2,3" is not a
// number.
std::optional<CursorCell> parseCursorCell(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto column = numberIn(text.substr(0, comma), kScreenColumns);
  const auto row = numberIn(text.substr(comma + 1), kScreenRows);
  if (!column || !row) return std::nullopt;
  return CursorCell{*column, *row};
}

ScreenPainter::ScreenPainter() : ScreenPainter(host::requirePdfLibraries()) {}

ScreenPainter::ScreenPainter(const pdf::PdfLibraries& libraries)
    : fonts_(libraries, pdf::findMonospaceFonts(*libraries.fontconfig)) {}

Surface ScreenPainter::paint(const ScreenCells& cells, std::optional<CursorCell> cursor) {
  Surface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureWidth, kPictureHeight));
  // Declared after the image, so the context is destroyed first.
  std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(image.get()));
  cairo_t* cr = context.get();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);

  // This colour stays set for both the glyphs and the cursor, so it must follow the black fill.
  cairo_set_source_rgb(cr, kLightGrey, kLightGrey, kLightGrey);
  cairo_set_scaled_font(cr, fonts_.scaled(pdf::FontStyle{}, kCellWidth, kCellHeight));
  std::vector<cairo_glyph_t> glyphs;
  for (int row = 0; row < kScreenRows; ++row) {
    const double baseline = kBorder + (row + fonts_.baseline()) * kCellHeight;
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::uint8_t code =
          cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      // A blank has no ink; leaving it out keeps the image the same and the glyph list short.
      if (code == ' ' || code == 0x00 || code == 0xFF) continue;
      // x is the left edge of the cell: column 79 starts at 800 and ends at 810, which leaves the
      // right border of 10.
      glyphs.push_back({fonts_.glyph(pdf::FontStyle{}, platform::kCp437[code]),
                        double(kBorder + column * kCellWidth), baseline});
    }
  }
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));

  if (cursor) {
    const double top = kBorder + (cursor->row + kCursorTop) * kCellHeight;
    cairo_rectangle(cr, kBorder + cursor->column * kCellWidth, top, kCellWidth,
                    (kCursorBottom - kCursorTop) * kCellHeight);
    cairo_fill(cr);
  }
  cairo_surface_flush(image.get());
  return image;
}

std::string writePng(cairo_surface_t* image, const std::filesystem::path& file) {
  // A surface that is already in an error state also shows up here, as cairo returns its status
  // instead of writing.
  const cairo_status_t status = cairo_surface_write_to_png(image, file.c_str());
  if (status == CAIRO_STATUS_SUCCESS) return {};
  return "cannot write " + file.string() + ": " + cairo_status_to_string(status);
}

}  // namespace tarvelin::tools

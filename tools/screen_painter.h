#pragma once

// Draws a text screen as a terminal shows it: light grey characters on black in the font of
// the printed pages, each glyph scaled to its cell so that box-drawing characters join, and
// the cursor as the PC's underline cursor.

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/glyph_fonts.h"
#include "pdf/pdf_libraries.h"
#include "tools/screen_text.h"

namespace tarvelin::tools {

// A cell in pixels. The font's own proportions at about 12 points, a common terminal size.
inline constexpr int kCellWidth = 10;
inline constexpr int kCellHeight = 20;
// The black margin a terminal window leaves around its text.
inline constexpr int kBorder = 10;
inline constexpr int kPictureWidth = 2 * kBorder + kScreenColumns * kCellWidth;
inline constexpr int kPictureHeight = 2 * kBorder + kScreenRows * kCellHeight;

// The PC's colour 7, in which its text screen shows characters of the normal attribute.
inline constexpr double kLightGrey = 0xAA / 255.0;

struct CursorCell {
  int column = 0;  // from 0
  int row = 0;     // from 0
};

// "COLUMN,ROW", counted from 0 as the multiplexer reports the cursor; nothing when the text
// is not two numbers inside the screen.
std::optional<CursorCell> parseCursorCell(std::string_view text);

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

class ScreenPainter {
 public:
  // Loads cairo and fontconfig under their usual names and finds the font of the printed
  // pages; throws std::runtime_error when either is missing.
  ScreenPainter();

  // The screen as an image of kPictureWidth x kPictureHeight pixels.
  Surface paint(const ScreenCells& cells, std::optional<CursorCell> cursor);

 private:
  explicit ScreenPainter(const pdf::PdfLibraries& libraries);

  pdf::GlyphFonts fonts_;
};

// Writes the image as a PNG file; an error message when it cannot, empty otherwise.
std::string writePng(cairo_surface_t* image, const std::filesystem::path& file);

}  // namespace tarvelin::tools

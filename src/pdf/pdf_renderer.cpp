#include "pdf/pdf_renderer.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/page_geometry.h"
#include "platform/code_page.h"
#include "platform/utf8.h"

namespace tarvelin::pdf {
namespace {

constexpr double kHorizontalPoint = kPointsPerInch / epson::kHorizontalUnitsPerInch;
constexpr double kVerticalPoint = kPointsPerInch / epson::kVerticalUnitsPerInch;
// Characters are as tall as a line at 6 lines per inch, whatever the line spacing: the
// print head does not change when the paper feeds less or more.
constexpr double kCellHeight = kPointsPerInch / 6;
// The underline runs through the lower half of the descender space, one dot row thick.
constexpr double kUnderlineDepth = 0.5;
constexpr double kUnderlineThickness = kPointsPerInch / 120;

struct SurfaceDeleter {
  decltype(&::cairo_surface_destroy) destroy;
  void operator()(cairo_surface_t* surface) const { destroy(surface); }
};
struct ContextDeleter {
  decltype(&::cairo_destroy) destroy;
  void operator()(cairo_t* context) const { destroy(context); }
};

struct SinkState {
  const ByteSink* sink;
  bool failed = false;
};

cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* state = static_cast<SinkState*>(closure);
  if (state->failed || !(*state->sink)({data, length})) {
    state->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// The glyphs of one run of cells in the same face and width, with the text they stand for.
class GlyphRun {
 public:
  void add(unsigned long glyph, double x, double y, std::uint8_t code) {
    char text[platform::kLongestUtf8];
    const std::size_t length = platform::encodeUtf8(platform::kCp437[code], text);
    glyphs_.push_back({glyph, x, y});
    utf8_.append(text, length);
    clusters_.push_back({static_cast<int>(length), 1});
  }

  void show(const CairoLibrary& cairo, cairo_t* context) {
    if (glyphs_.empty()) return;
    cairo.cairo_show_text_glyphs(context, utf8_.data(), static_cast<int>(utf8_.size()),
                                 glyphs_.data(), static_cast<int>(glyphs_.size()), clusters_.data(),
                                 static_cast<int>(clusters_.size()), cairo_text_cluster_flags_t{});
    glyphs_.clear();
    utf8_.clear();
    clusters_.clear();
  }

 private:
  std::vector<cairo_glyph_t> glyphs_;
  std::string utf8_;
  std::vector<cairo_text_cluster_t> clusters_;
};

class PageDrawer {
 public:
  PageDrawer(const CairoLibrary& cairo, cairo_t* context, GlyphFonts& fonts,
             const FormPlacement& placement)
      : cairo_(cairo), context_(context), fonts_(fonts), placement_(placement) {}

  void drawLine(const epson::Line& line) {
    const double top = placement_.offsetY + placement_.scale * line.top * kVerticalPoint;
    const double height = placement_.scale * kCellHeight;
    const double baseline = top + height * fonts_.baseline();
    const double underline = baseline + height * (1 - fonts_.baseline()) * kUnderlineDepth;
    bool underlined = false;
    for (const epson::Cell& cell : line.cells) {
      const double x = left(cell.x);
      const double width = placement_.scale * cell.width() * kHorizontalPoint;
      cairo_scaled_font_t* font = fonts_.scaled(cell.bold, width, height);
      if (font != current_) {
        run_.show(cairo_, context_);
        cairo_.cairo_set_scaled_font(context_, font);
        current_ = font;
      }
      run_.add(fonts_.glyph(cell.bold, cell.code), x, baseline, cell.code);
      if (cell.underline) {
        cairo_.cairo_rectangle(context_, x, underline, width,
                               placement_.scale * kUnderlineThickness);
        underlined = true;
      }
    }
    run_.show(cairo_, context_);
    if (underlined) cairo_.cairo_fill(context_);
  }

 private:
  double left(int x) const {
    return placement_.offsetX + placement_.scale * (kCarriageLeft + x * kHorizontalPoint);
  }

  const CairoLibrary& cairo_;
  cairo_t* context_;
  GlyphFonts& fonts_;
  FormPlacement placement_;
  GlyphRun run_;
  cairo_scaled_font_t* current_ = nullptr;
};

}  // namespace

void PdfRenderer::render(std::span<const epson::Page> pages, const PrinterOptions& options,
                         const ByteSink& sink) {
  const CairoLibrary& cairo = *cairo_;
  const SheetSize sheet = sheetSize(options.paper);
  SinkState state{&sink};
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo.cairo_pdf_surface_create_for_stream(writeToSink, &state, sheet.width, sheet.height),
      SurfaceDeleter{cairo.cairo_surface_destroy});
  cairo.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Listing");
  cairo.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Tarvelin");
  {
    std::unique_ptr<cairo_t, ContextDeleter> context(cairo.cairo_create(surface.get()),
                                                     ContextDeleter{cairo.cairo_destroy});
    for (const epson::Page& page : pages) {
      const FormPlacement placement =
          placeForm(options.paper, options.fit, page.length * kVerticalPoint);
      PageDrawer drawer(cairo, context.get(), fonts_, placement);
      for (const epson::Line& line : page.lines) drawer.drawLine(line);
      cairo.cairo_show_page(context.get());
    }
    if (cairo.cairo_status(context.get()) != CAIRO_STATUS_SUCCESS && !state.failed) {
      throw std::runtime_error(std::string("cannot draw the pages: ") +
                               cairo.cairo_status_to_string(cairo.cairo_status(context.get())));
    }
  }
  cairo.cairo_surface_finish(surface.get());
  if (state.failed) throw std::runtime_error("cannot write the PDF");
  const cairo_status_t status = cairo.cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot make the PDF: ") +
                             cairo.cairo_status_to_string(status));
  }
}

}  // namespace tarvelin::pdf

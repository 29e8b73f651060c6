/*
 * Turns pages into cairo drawing calls and passes the PDF bytes cairo produces to the caller's
 * sink. For each page the form is placed on the sheet, then its lines are walked cell by cell;
 * glyphs gather in a run that is drawn when the font changes and at the end of the page. A refusal
 * by the sink is only recorded while cairo is writing and becomes an exception once cairo has
 * returned. Documents borrow the renderer's fonts and library, so the renderer must outlive them,
 * and finish() is the last step.
 */
#include "pdf/pdf_renderer.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pdf/page_geometry.h"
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

// The glyphs of a page's cells in the same face and width, with the text they stand for,
// drawn in one call: cairo's cost is mostly per call and per glyph.
class GlyphRun {
 public:
  // Glyphs, text and clusters grow together, one cluster for each glyph, because cairo requires
  // the clusters to add up to exactly the glyphs and bytes given. A vertical box line, for
  // example, adds one glyph, three bytes of UTF-8 and the cluster {3, 1}.
  void add(unsigned long glyph, double x, double y, char32_t character) {
    char text[platform::kLongestUtf8];
    const std::size_t length = platform::encodeUtf8(character, text);
    glyphs_.push_back({glyph, x, y});
    utf8_.append(text, length);
    clusters_.push_back({static_cast<int>(length), 1});
    // A printable ASCII character is the first the font maps to its glyph, so cairo finds
    // the same text from the glyph alone.
    plain_ = plain_ && glyph != 0 && character >= U' ' && character <= U'~';
  }

  // Draws with whatever font the context has at the moment, so it has to be called before another
  // is set. Clearing keeps the buffers' memory, which later runs and pages use again.
  void show(const CairoLibrary& cairo, cairo_t* context) {
    if (glyphs_.empty()) return;
    if (plain_) {
      cairo.cairo_show_glyphs(context, glyphs_.data(), static_cast<int>(glyphs_.size()));
    } else {
      // Empty flags mean that the clusters run in the same order as the glyphs.
      cairo.cairo_show_text_glyphs(context, utf8_.data(), static_cast<int>(utf8_.size()),
                                   glyphs_.data(), static_cast<int>(glyphs_.size()),
                                   clusters_.data(), static_cast<int>(clusters_.size()),
                                   cairo_text_cluster_flags_t{});
    }
    glyphs_.clear();
    utf8_.clear();
    clusters_.clear();
    plain_ = true;
  }

 private:
  std::vector<cairo_glyph_t> glyphs_;
  std::string utf8_;
  std::vector<cairo_text_cluster_t> clusters_;
  bool plain_ = true;
};

// Made anew for each page, with no current font, so the first cell sets one even if the page
// before ended in the same. The glyph run is borrowed from the document and has to be emptied by
// finishPage().
class PageDrawer {
 public:
  PageDrawer(const CairoLibrary& cairo, cairo_t* context, GlyphFonts& fonts, GlyphRun& run,
             const FormPlacement& placement)
      : cairo_(cairo), context_(context), fonts_(fonts), run_(run), placement_(placement) {}

  void drawLine(const epson::Line& line) {
    // Positions are worked out on the form and then scaled and shifted onto the sheet. At scale 1
    // the cell is 12 points tall; with a baseline at 0.75 the characters stand 9 points below the
    // top, and the underline starts halfway through the remaining 3, at 10.5.
    const double top = placement_.offsetY + placement_.scale * line.top * kVerticalPoint;
    const double height = placement_.scale * kCellHeight;
    const double baseline = top + height * fonts_.baseline();
    const double underline = baseline + height * (1 - fonts_.baseline()) * kUnderlineDepth;
    bool underlined = false;
    for (const epson::Cell& cell : line.cells) {
      const double x = left(cell.x);
      const double width = placement_.scale * cell.width() * kHorizontalPoint;
      const FontStyle style{cell.bold, cell.italic};
      cairo_scaled_font_t* font = fonts_.scaled(style, width, height);
      // GlyphFonts returns the same pointer for the same style and size, so comparing pointers is
      // enough. The waiting glyphs belong to the former font and must be drawn before it is
      // replaced.
      if (font != current_) {
        run_.show(cairo_, context_);
        cairo_.cairo_set_scaled_font(context_, font);
        current_ = font;
      }
      run_.add(fonts_.glyph(style, cell.character), x, baseline, cell.character);
      if (cell.underline) {
        // This only adds to the current path; the rectangles of a whole line are filled together
        // below, which also empties the path for the next line.
        cairo_.cairo_rectangle(context_, x, underline, width,
                               placement_.scale * kUnderlineThickness);
        underlined = true;
      }
    }
    if (underlined) cairo_.cairo_fill(context_);
  }
  // Glyphs of the last font are still waiting when the lines end; without this call they would be
  // drawn on the following page or lost.
  void finishPage() { run_.show(cairo_, context_); }

 private:
  // The left edge of a cell at `x`: at scale 1 and offset 0, position 0 lies 28.8 points from the
  // sheet's edge.
  double left(int x) const {
    return placement_.offsetX + placement_.scale * (kCarriageLeft + x * kHorizontalPoint);
  }

  const CairoLibrary& cairo_;
  cairo_t* context_;
  GlyphFonts& fonts_;
  GlyphRun& run_;
  FormPlacement placement_;
  cairo_scaled_font_t* current_ = nullptr;
};

}  // namespace

// What cairo writes through: the sink, and whether it refused or the document was dropped.
struct PdfDocument::Output {
  ByteSink sink;
  bool failed = false;
  bool dropped = false;
  // Members are destroyed in reverse order: the context before the surface it draws on, and the
  // surface before the sink and flags, which write() may still need while the surface closes.
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface;
  std::unique_ptr<cairo_t, ContextDeleter> context;
  GlyphRun run;

  // Called by cairo with the Output as its closure. The first refusal is remembered, so the sink
  // is not asked again afterwards; a dropped document is turned away before the sink is reached
  // and does not count as failed.
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    auto* output = static_cast<Output*>(closure);
    if (output->dropped) return CAIRO_STATUS_WRITE_ERROR;
    if (output->failed || !output->sink({data, length})) {
      output->failed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }
};

PdfDocument::PdfDocument(PdfRenderer& renderer, const PrinterOptions& options, ByteSink sink)
    : renderer_(renderer), options_(options), output_(std::make_unique<Output>()) {
  const CairoLibrary& cairo = *renderer_.cairo_;
  const SheetSize sheet = sheetSize(options.paper);
  // The sink is set before the surface exists, since cairo may write from then on. The Output
  // lives on the heap, so the address given to cairo stays valid.
  output_->sink = std::move(sink);
  output_->surface = {cairo.cairo_pdf_surface_create_for_stream(&Output::write, output_.get(),
                                                                sheet.width, sheet.height),
                      SurfaceDeleter{cairo.cairo_surface_destroy}};
  cairo.cairo_pdf_surface_set_metadata(output_->surface.get(), CAIRO_PDF_METADATA_TITLE, "Listing");
  cairo.cairo_pdf_surface_set_metadata(output_->surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                       "Tarvelin");
  // A surface or context that could not be made is in an error state, not null; the error reaches
  // the context, where check() finds it.
  output_->context = {cairo.cairo_create(output_->surface.get()),
                      ContextDeleter{cairo.cairo_destroy}};
}

PdfDocument::~PdfDocument() {
  // Destroying an unfinished surface makes cairo write the end of the document. The flag is set
  // before the Output is destroyed so that those bytes do not reach the sink.
  output_->dropped = true;
}

void PdfDocument::drawPage(const epson::Page& page) {
  const CairoLibrary& cairo = *renderer_.cairo_;
  // Placement is computed for each page, as lengths may differ from one to the next.
  const FormPlacement placement =
      placeForm(options_.paper, options_.fit, page.length * kVerticalPoint);
  PageDrawer drawer(cairo, output_->context.get(), renderer_.fonts_, output_->run, placement);
  for (const epson::Line& line : page.lines) drawer.drawLine(line);
  drawer.finishPage();
  cairo.cairo_show_page(output_->context.get());
  // Cairo keeps the first error in the context, so one test after the page covers all the drawing
  // calls before it.
  check();
}

void PdfDocument::setTitle(const std::string& title) {
  renderer_.cairo_->cairo_pdf_surface_set_metadata(output_->surface.get(), CAIRO_PDF_METADATA_TITLE,
                                                   title.c_str());
}

void PdfDocument::finish() {
  const CairoLibrary& cairo = *renderer_.cairo_;
  // Drawing errors are looked for first, because the context that holds them is given up next.
  check();
  output_->context.reset();
  // Finishing the surface writes the rest of the document through write(), so the sink can still
  // refuse here. Its refusal is tested before cairo's status to give it its own message.
  cairo.cairo_surface_finish(output_->surface.get());
  if (output_->failed) throw std::runtime_error("cannot write the PDF");
  const cairo_status_t status = cairo.cairo_surface_status(output_->surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot make the PDF: ") +
                             cairo.cairo_status_to_string(status));
  }
}

void PdfDocument::check() {
  if (output_->failed) throw std::runtime_error("cannot write the PDF");
  // After finish() has given up the context there is no drawing status left to ask for.
  if (!output_->context) return;
  const CairoLibrary& cairo = *renderer_.cairo_;
  const cairo_status_t status = cairo.cairo_status(output_->context.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cannot draw the pages: ") +
                             cairo.cairo_status_to_string(status));
  }
}

// If a page throws, the document is destroyed unfinished and the sink gets nothing further.
void PdfRenderer::render(std::span<const epson::Page> pages, const PrinterOptions& options,
                         const ByteSink& sink) {
  PdfDocument document(*this, options, sink);
  for (const epson::Page& page : pages) document.drawPage(page);
  document.finish();
}

}  // namespace tarvelin::pdf

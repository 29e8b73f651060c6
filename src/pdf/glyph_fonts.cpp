#include "pdf/glyph_fonts.h"

#include <stdexcept>
#include <string>

#include "platform/code_page.h"
#include "platform/utf8.h"

namespace tarvelin::pdf {
namespace {

// Glyphs are measured at a large size so that the font's rounding does not show.
constexpr double kMeasuringSize = 1000;
constexpr char32_t kVerticalBoxLine = 0x2502;

cairo_font_options_t* unhintedOptions(const CairoLibrary& cairo) {
  cairo_font_options_t* options = cairo.cairo_font_options_create();
  cairo.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  return options;
}

cairo_scaled_font_t* scaledFont(const CairoLibrary& cairo, cairo_font_face_t* face, double xx,
                                double yy, const cairo_font_options_t* options) {
  cairo_matrix_t matrix;
  cairo_matrix_t identity;
  cairo.cairo_matrix_init(&matrix, xx, 0, 0, yy, 0, 0);
  cairo.cairo_matrix_init_identity(&identity);
  cairo_scaled_font_t* font = cairo.cairo_scaled_font_create(face, &matrix, &identity, options);
  if (cairo.cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
    cairo.cairo_scaled_font_destroy(font);
    throw std::runtime_error("cannot scale the font \"" + std::string(kFontFamily) + "\"");
  }
  return font;
}

unsigned long glyphOf(const CairoLibrary& cairo, cairo_scaled_font_t* font, char32_t character) {
  char text[platform::kLongestUtf8];
  const std::size_t length = platform::encodeUtf8(character, text);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  const cairo_status_t status = cairo.cairo_scaled_font_text_to_glyphs(
      font, 0, 0, text, static_cast<int>(length), &glyphs, &count, nullptr, nullptr, nullptr);
  const unsigned long glyph = status == CAIRO_STATUS_SUCCESS && count == 1 ? glyphs[0].index : 0;
  cairo.cairo_glyph_free(glyphs);
  return glyph;
}

}  // namespace

GlyphFonts::GlyphFonts(const PdfLibraries& libraries, const MonospaceFonts& files)
    : cairo_(libraries.cairo), options_(unhintedOptions(*cairo_)) {
  try {
    regular_ = loadFace(*libraries.fontconfig, files.regular);
    bold_ = loadFace(*libraries.fontconfig, files.bold);
    measure(regular_, baseline_);
    double boldBaseline = 0;
    measure(bold_, boldBaseline);
  } catch (...) {
    if (regular_.face) cairo_->cairo_font_face_destroy(regular_.face);
    if (bold_.face) cairo_->cairo_font_face_destroy(bold_.face);
    cairo_->cairo_font_options_destroy(options_);
    throw;
  }
}

GlyphFonts::~GlyphFonts() {
  for (const Scaled& entry : scaled_) cairo_->cairo_scaled_font_destroy(entry.font);
  cairo_->cairo_font_face_destroy(regular_.face);
  cairo_->cairo_font_face_destroy(bold_.face);
  cairo_->cairo_font_options_destroy(options_);
}

cairo_scaled_font_t* GlyphFonts::scaled(bool bold, double width, double height) {
  for (const Scaled& entry : scaled_) {
    if (entry.bold == bold && entry.width == width && entry.height == height) return entry.font;
  }
  const Face& face = bold ? bold_ : regular_;
  cairo_scaled_font_t* font =
      scaledFont(*cairo_, face.face, width / face.advance, height / face.boxHeight, options_);
  scaled_.push_back({bold, width, height, font});
  return font;
}

GlyphFonts::Face GlyphFonts::loadFace(const FontconfigLibrary& fc, const FontFile& file) const {
  FcPattern* pattern = fc.FcPatternCreate();
  fc.FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.path.c_str()));
  fc.FcPatternAddInteger(pattern, FC_INDEX, file.index);
  Face face;
  face.face = cairo_->cairo_ft_font_face_create_for_pattern(pattern);
  fc.FcPatternDestroy(pattern);
  if (cairo_->cairo_font_face_status(face.face) != CAIRO_STATUS_SUCCESS) {
    cairo_->cairo_font_face_destroy(face.face);
    throw std::runtime_error("cannot load the font file " + file.path);
  }
  if (file.synthesizeBold) {
    cairo_->cairo_ft_font_face_set_synthesize(face.face, CAIRO_FT_SYNTHESIZE_BOLD);
  }
  return face;
}

// Finds the face's character width and the height of its box-drawing characters, and the
// glyph of every code-page character.
void GlyphFonts::measure(Face& face, double& baseline) const {
  const CairoLibrary& cairo = *cairo_;
  cairo_font_options_t* options = unhintedOptions(cairo);
  cairo_scaled_font_t* font;
  try {
    font = scaledFont(cairo, face.face, kMeasuringSize, kMeasuringSize, options);
  } catch (...) {
    cairo.cairo_font_options_destroy(options);
    throw;
  }
  for (std::size_t code = 0; code < platform::kCp437.size(); ++code) {
    face.glyphs[code] = glyphOf(cairo, font, platform::kCp437[code]);
  }
  cairo_glyph_t glyph{glyphOf(cairo, font, '0'), 0, 0};
  cairo_text_extents_t extents;
  cairo.cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
  face.advance = extents.x_advance / kMeasuringSize;
  glyph.index = glyphOf(cairo, font, kVerticalBoxLine);
  cairo.cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
  if (glyph.index != 0 && extents.height > 0) {
    face.boxHeight = extents.height / kMeasuringSize;
    baseline = -extents.y_bearing / extents.height;
  }
  cairo.cairo_scaled_font_destroy(font);
  cairo.cairo_font_options_destroy(options);
}

}  // namespace tarvelin::pdf

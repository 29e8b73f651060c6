/*
 * Loads the four faces into cairo, measures each at a large size, and uses the resulting ratios to
 * make scaled fonts whose characters fill a cell of a given width and height. All faces are loaded
 * before the first is measured, and a face must be measured before its glyphs can be looked up.
 * Scaled fonts are added to a list as they are asked for and stay there until the object goes. One
 * release routine serves both the destructor and a constructor that fails halfway.
 */
#include "pdf/glyph_fonts.h"

#include <stdexcept>
#include <string>

#include "platform/utf8.h"

namespace tarvelin::pdf {
namespace {

// Glyphs are measured at a large size so that the font's rounding does not show.
constexpr double kMeasuringSize = 1000;
constexpr char32_t kVerticalBoxLine = 0x2502;

// With hinting off, outlines and advances grow in proportion to the font size, so what is measured
// at 1000 holds at the small sizes of a page. The caller owns the result.
cairo_font_options_t* unhintedOptions(const CairoLibrary& cairo) {
  cairo_font_options_t* options = cairo.cairo_font_options_create();
  cairo.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  return options;
}

// Width and height are scaled separately by `xx` and `yy`, so a character can be stretched to fit
// a narrow or wide cell. The caller owns the font returned.
cairo_scaled_font_t* scaledFont(const CairoLibrary& cairo, cairo_font_face_t* face, double xx,
                                double yy, const cairo_font_options_t* options) {
  cairo_matrix_t matrix;
  cairo_matrix_t identity;
  cairo.cairo_matrix_init(&matrix, xx, 0, 0, yy, 0, 0);
  cairo.cairo_matrix_init_identity(&identity);
  cairo_scaled_font_t* font = cairo.cairo_scaled_font_create(face, &matrix, &identity, options);
  // Cairo reports failure through an object in an error state rather than a null pointer, so the
  // status is asked for and the failed font is still destroyed.
  if (cairo.cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
    cairo.cairo_scaled_font_destroy(font);
    throw std::runtime_error("cannot scale the font \"" + std::string(kFontFamily) + "\"");
  }
  return font;
}

}  // namespace

GlyphFonts::GlyphFonts(const PdfLibraries& libraries, const MonospaceFonts& files)
    : cairo_(libraries.cairo), options_(unhintedOptions(*cairo_)) {
  // The destructor does not run when a constructor throws, so what has been made so far is
  // released here. The order of the faces must agree with faceOf(), where bold adds 1 and italic
  // adds 2.
  try {
    loadFace(*libraries.fontconfig, files.regular, faces_[0]);
    loadFace(*libraries.fontconfig, files.bold, faces_[1]);
    loadFace(*libraries.fontconfig, files.italic, faces_[2]);
    loadFace(*libraries.fontconfig, files.boldItalic, faces_[3]);
    measure(faces_[0], baseline_);
    double otherBaseline = 0;
    // The other faces need their own advance and box height, but their baselines are discarded:
    // characters of all styles stand on the regular face's baseline.
    for (int i = 1; i < 4; ++i) measure(faces_[i], otherBaseline);
  } catch (...) {
    release();
    throw;
  }
}

GlyphFonts::~GlyphFonts() {
  release();
}

void GlyphFonts::release() {
  for (const Scaled& entry : scaled_) cairo_->cairo_scaled_font_destroy(entry.font);
  scaled_.clear();
  for (Face& face : faces_) {
    // After a failed constructor some faces may not have been loaded or measured, hence the tests
    // for null.
    if (face.measuring) cairo_->cairo_scaled_font_destroy(face.measuring);
    if (face.face) cairo_->cairo_font_face_destroy(face.face);
    face.measuring = nullptr;
    face.face = nullptr;
  }
  if (options_) cairo_->cairo_font_options_destroy(options_);
  options_ = nullptr;
}

// Sizes are compared exactly, which works because equal cell widths and placements give equal
// products; a slightly different size merely adds another font. With an advance of 0.6 and a box
// height of 1.2, a cell 6 wide and 12 tall gives a scale of 10 both ways.
cairo_scaled_font_t* GlyphFonts::scaled(FontStyle style, double width, double height) {
  for (const Scaled& entry : scaled_) {
    if (entry.style == style && entry.width == width && entry.height == height) return entry.font;
  }
  const Face& face = faceOf(style);
  cairo_scaled_font_t* font =
      scaledFont(*cairo_, face.face, width / face.advance, height / face.boxHeight, options_);
  scaled_.push_back({style, width, height, font});
  return font;
}

void GlyphFonts::loadFace(const FontconfigLibrary& fc, const FontFile& file, Face& face) const {
  FcPattern* pattern = fc.FcPatternCreate();
  fc.FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.path.c_str()));
  fc.FcPatternAddInteger(pattern, FC_INDEX, file.index);
  // The face is stored before its status is tested, so that release() also frees one that failed
  // to load. Cairo keeps what it needs of the pattern, which can go at once.
  face.face = cairo_->cairo_ft_font_face_create_for_pattern(pattern);
  fc.FcPatternDestroy(pattern);
  if (cairo_->cairo_font_face_status(face.face) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot load the font file " + file.path);
  }
  unsigned int synthesize = 0;
  if (file.synthesizeBold) synthesize |= CAIRO_FT_SYNTHESIZE_BOLD;
  if (file.synthesizeItalic) synthesize |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
  if (synthesize != 0) cairo_->cairo_ft_font_face_set_synthesize(face.face, synthesize);
}

unsigned long GlyphFonts::lookUp(const Face& face, char32_t character) const {
  const CairoLibrary& cairo = *cairo_;
  char text[platform::kLongestUtf8];
  const std::size_t length = platform::encodeUtf8(character, text);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  const cairo_status_t status =
      cairo.cairo_scaled_font_text_to_glyphs(face.measuring, 0, 0, text, static_cast<int>(length),
                                             &glyphs, &count, nullptr, nullptr, nullptr);
  // A character that fails to convert, or becomes more than one glyph, counts as missing. The
  // glyph array starts as null, so cairo allocates it and it is freed on both outcomes.
  const unsigned long glyph = status == CAIRO_STATUS_SUCCESS && count == 1 ? glyphs[0].index : 0;
  cairo.cairo_glyph_free(glyphs);
  return glyph;
}

// Finds the face's character width and the height of its box-drawing characters.
void GlyphFonts::measure(Face& face, double& baseline) const {
  const CairoLibrary& cairo = *cairo_;
  // This comes first because lookUp() works through the measuring font.
  face.measuring = scaledFont(cairo, face.face, kMeasuringSize, kMeasuringSize, options_);
  cairo_glyph_t glyph{lookUp(face, '0'), 0, 0};
  cairo_text_extents_t extents;
  cairo.cairo_scaled_font_glyph_extents(face.measuring, &glyph, 1, &extents);
  face.advance = extents.x_advance / kMeasuringSize;
  glyph.index = lookUp(face, kVerticalBoxLine);
  cairo.cairo_scaled_font_glyph_extents(face.measuring, &glyph, 1, &extents);
  // A face without the box line keeps its default box height and leaves `baseline` as it was. The
  // bearing is negative above the baseline: a line from 950 above to 250 below is 1200 tall and
  // puts the baseline at 950 / 1200, about 0.79.
  if (glyph.index != 0 && extents.height > 0) {
    face.boxHeight = extents.height / kMeasuringSize;
    baseline = -extents.y_bearing / extents.height;
  }
}

}  // namespace tarvelin::pdf

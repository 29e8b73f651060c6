#pragma once

// The two faces of the page font (regular and bold) as cairo fonts, with the glyph of every
// code-page character looked up once, and the scaled fonts the pages need made once and
// kept: a listing in one pitch uses a single scaled font for all its glyphs.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/font_lookup.h"
#include "pdf/pdf_libraries.h"

namespace tarvelin::pdf {

class GlyphFonts {
 public:
  // Cairo draws with the fonts and stays shared with them until they go; fontconfig is only
  // used to load them.
  GlyphFonts(const PdfLibraries& libraries, const MonospaceFonts& files);
  ~GlyphFonts();
  GlyphFonts(const GlyphFonts&) = delete;
  GlyphFonts& operator=(const GlyphFonts&) = delete;

  // The glyph that shows code-page character `code`; 0, the font's missing-glyph box, when
  // the face has none.
  unsigned long glyph(bool bold, std::uint8_t code) const {
    return (bold ? bold_ : regular_).glyphs[code];
  }

  // The face scaled so that one character is `width` points wide and a box-drawing
  // character `height` points tall. Owned here.
  cairo_scaled_font_t* scaled(bool bold, double width, double height);

  // How far below the top of a character cell its baseline lies, as a part of the cell's
  // height, so that box-drawing characters span the cell from top to bottom.
  double baseline() const { return baseline_; }

 private:
  struct Face {
    cairo_font_face_t* face = nullptr;
    std::array<unsigned long, 256> glyphs{};
    double advance = 0.6;  // per unit of font size
    double boxHeight = 1;  // of the vertical box-drawing line, per unit of font size
  };
  struct Scaled {
    bool bold;
    double width;
    double height;
    cairo_scaled_font_t* font;
  };

  Face loadFace(const FontconfigLibrary& fc, const FontFile& file) const;
  void measure(Face& face, double& baseline) const;

  std::shared_ptr<const CairoLibrary> cairo_;
  Face regular_;
  Face bold_;
  double baseline_ = 0.76;
  cairo_font_options_t* options_ = nullptr;
  std::vector<Scaled> scaled_;
};

}  // namespace tarvelin::pdf

#pragma once

// The four faces of the page font (regular, bold, italic, bold italic) as cairo fonts, with
// the glyph of each character looked up once, and the scaled fonts the pages need made once
// and kept: a listing in one pitch uses a single scaled font for all its glyphs.

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/font_lookup.h"
#include "pdf/pdf_libraries.h"

namespace tarvelin::pdf {

// Which of the faces a character is printed in.
struct FontStyle {
  bool bold = false;
  bool italic = false;
  friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

class GlyphFonts {
 public:
  // Cairo draws with the fonts and stays shared with them until they go; fontconfig is only
  // used to load them.
  GlyphFonts(const PdfLibraries& libraries, const MonospaceFonts& files);
  ~GlyphFonts();
  GlyphFonts(const GlyphFonts&) = delete;
  GlyphFonts& operator=(const GlyphFonts&) = delete;

  // The glyph that shows `character`; 0, the font's missing-glyph box, when the face has
  // none.
  unsigned long glyph(FontStyle style, char32_t character) {
    Face& face = faceOf(style);
    if (character < kTableCharacters) {
      unsigned long& entry = face.glyphs[character];
      if (entry == kNotLookedUp) entry = lookUp(face, character);
      return entry;
    }
    return lookUp(face, character);
  }

  // The face scaled so that one character is `width` points wide and a box-drawing
  // character `height` points tall. Owned here.
  cairo_scaled_font_t* scaled(FontStyle style, double width, double height);

  // How far below the top of a character cell its baseline lies, as a part of the cell's
  // height, so that box-drawing characters span the cell from top to bottom.
  double baseline() const { return baseline_; }

 private:
  // Every character of the PC code page and of the national sets lies below this.
  static constexpr char32_t kTableCharacters = 0x2700;
  static constexpr unsigned long kNotLookedUp = ~0ul;

  struct Face {
    cairo_font_face_t* face = nullptr;
    // Kept for looking glyphs up as characters first come.
    cairo_scaled_font_t* measuring = nullptr;
    std::vector<unsigned long> glyphs = std::vector<unsigned long>(kTableCharacters, kNotLookedUp);
    double advance = 0.6;  // per unit of font size
    double boxHeight = 1;  // of the vertical box-drawing line, per unit of font size
  };
  struct Scaled {
    FontStyle style;
    double width;
    double height;
    cairo_scaled_font_t* font;
  };

  Face& faceOf(FontStyle style) { return faces_[(style.bold ? 1 : 0) + (style.italic ? 2 : 0)]; }
  void loadFace(const FontconfigLibrary& fc, const FontFile& file, Face& face) const;
  void measure(Face& face, double& baseline) const;
  unsigned long lookUp(const Face& face, char32_t character) const;
  void release();

  std::shared_ptr<const CairoLibrary> cairo_;
  Face faces_[4];
  double baseline_ = 0.76;
  cairo_font_options_t* options_ = nullptr;
  std::vector<Scaled> scaled_;
};

}  // namespace tarvelin::pdf

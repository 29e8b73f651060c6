#pragma once

// The functions of cairo the PDF renderer calls, which the host takes from the library when a
// target that renders PDFs is opened. Each member has the name and the exact type of the library's
// function, so a call through the table reads as the call it stands for.

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

namespace tarvelin::pdf {

// The list names each function once; the member and the name looked up are both made from
// it, so they cannot differ.
#define TARVELIN_CAIRO_FUNCTIONS(F)        \
  F(cairo_create)                          \
  F(cairo_destroy)                         \
  F(cairo_fill)                            \
  F(cairo_font_face_destroy)               \
  F(cairo_font_face_status)                \
  F(cairo_font_options_create)             \
  F(cairo_font_options_destroy)            \
  F(cairo_font_options_set_hint_metrics)   \
  F(cairo_font_options_set_hint_style)     \
  F(cairo_ft_font_face_create_for_pattern) \
  F(cairo_ft_font_face_set_synthesize)     \
  F(cairo_glyph_free)                      \
  F(cairo_matrix_init)                     \
  F(cairo_matrix_init_identity)            \
  F(cairo_pdf_surface_create_for_stream)   \
  F(cairo_pdf_surface_set_metadata)        \
  F(cairo_rectangle)                       \
  F(cairo_scaled_font_create)              \
  F(cairo_scaled_font_destroy)             \
  F(cairo_scaled_font_glyph_extents)       \
  F(cairo_scaled_font_status)              \
  F(cairo_scaled_font_text_to_glyphs)      \
  F(cairo_set_scaled_font)                 \
  F(cairo_show_glyphs)                     \
  F(cairo_show_page)                       \
  F(cairo_show_text_glyphs)                \
  F(cairo_status)                          \
  F(cairo_status_to_string)                \
  F(cairo_surface_destroy)                 \
  F(cairo_surface_finish)                  \
  F(cairo_surface_status)

struct CairoLibrary {
#define TARVELIN_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
  TARVELIN_CAIRO_FUNCTIONS(TARVELIN_CAIRO_MEMBER)
#undef TARVELIN_CAIRO_MEMBER
};

}  // namespace tarvelin::pdf

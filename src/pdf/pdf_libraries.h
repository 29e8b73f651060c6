#pragma once

// The two libraries every PDF the program renders needs: cairo draws the pages, fontconfig
// finds the font. The host loads them when a target that renders PDFs is opened and hands
// them over as these tables, which every object that draws keeps a share of.

#include <memory>

#include "pdf/cairo_library.h"
#include "pdf/fontconfig_library.h"

namespace tarvelin::pdf {

struct PdfLibraries {
  std::shared_ptr<const CairoLibrary> cairo;
  std::shared_ptr<const FontconfigLibrary> fontconfig;
};

}  // namespace tarvelin::pdf

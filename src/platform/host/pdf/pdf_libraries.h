#pragma once

// The two libraries every PDF the program renders needs: cairo draws the pages, fontconfig
// finds the font. A target that renders PDFs loads them together when it is opened and
// shares them with every object that draws for it.

#include <memory>
#include <optional>
#include <string>

#include "platform/host/pdf/cairo_library.h"
#include "platform/host/pdf/fontconfig_library.h"
#include "platform/host/printer/library_names.h"

namespace tarvelin::host::pdf {

struct PdfLibraries {
  std::shared_ptr<const CairoLibrary> cairo;
  std::shared_ptr<const FontconfigLibrary> fontconfig;
};

// Both libraries, or nothing and `error` set to the one line that says which is missing.
std::optional<PdfLibraries> loadPdfLibraries(const LibraryNames& names, std::string& error);
// Both under their usual names, for a caller that cannot go on without them: that they
// cannot be loaded is a std::runtime_error with that line.
PdfLibraries requirePdfLibraries();

}  // namespace tarvelin::host::pdf

#pragma once

// Loads cairo and fontconfig for a target that renders PDFs, as the tables the renderer
// calls them through.

#include <optional>
#include <string>

#include "pdf/pdf_libraries.h"
#include "host/printer/shared_library.h"

namespace tarvelin::host {

// Both libraries, or nothing and `error` set to the one line that says which is missing.
std::optional<pdf::PdfLibraries> loadPdfLibraries(const LibraryNames& names, std::string& error);
// Both under their usual names, for a caller that cannot go on without them: that they
// cannot be loaded is a std::runtime_error with that line.
pdf::PdfLibraries requirePdfLibraries();

}  // namespace tarvelin::host

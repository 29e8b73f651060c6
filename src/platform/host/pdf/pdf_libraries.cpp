/*
 * Loads cairo and then fontconfig as a pair, so a caller gets both or neither.
 */
#include "platform/host/pdf/pdf_libraries.h"

#include <stdexcept>
#include <utility>

namespace tarvelin::host::pdf {

std::optional<PdfLibraries> loadPdfLibraries(const LibraryNames& names, std::string& error) {
  PdfLibraries libraries{loadCairoLibrary(names.cairo, error), nullptr};
  // Returning before fontconfig is tried keeps the line about cairo in `error`.
  if (!libraries.cairo) return std::nullopt;
  libraries.fontconfig = loadFontconfigLibrary(names.fontconfig, error);
  if (!libraries.fontconfig) return std::nullopt;
  return libraries;
}

PdfLibraries requirePdfLibraries() {
  std::string error;
  std::optional<PdfLibraries> libraries = loadPdfLibraries(LibraryNames{}, error);
  if (!libraries) throw std::runtime_error(error);
  return std::move(*libraries);
}

}  // namespace tarvelin::host::pdf

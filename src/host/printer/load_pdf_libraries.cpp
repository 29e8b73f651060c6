/*
 * Fills the function tables of cairo and fontconfig from the shared libraries, each through
 * loadFunctionTable with a lambda that binds the entries by name. loadPdfLibraries joins both
 * tables and hands a failure back as text; requirePdfLibraries takes the same path with the
 * default names and throws that text instead.
 */
#include "host/printer/load_pdf_libraries.h"

#include <stdexcept>
#include <utility>

namespace tarvelin::host {

namespace {

constexpr const char* kPurpose = "rendering PDFs";

std::shared_ptr<const pdf::CairoLibrary> loadCairo(const std::string& soname, std::string& error) {
  return loadFunctionTable<pdf::CairoLibrary>(soname, kPurpose, "libcairo2", error,
                                              [](SharedLibrary& library, pdf::CairoLibrary& table) {
// The function list applies this to its names, so the table's member and the symbol looked up
// share one spelling. A symbol that is missing makes loadFunctionTable return null.
#define TARVELIN_CAIRO_BIND(name) library.bind(table.name, #name);
                                                TARVELIN_CAIRO_FUNCTIONS(TARVELIN_CAIRO_BIND)
#undef TARVELIN_CAIRO_BIND
                                              });
}

std::shared_ptr<const pdf::FontconfigLibrary> loadFontconfig(const std::string& soname,
                                                             std::string& error) {
  return loadFunctionTable<pdf::FontconfigLibrary>(
      soname, kPurpose, "libfontconfig1", error,
      [](SharedLibrary& library, pdf::FontconfigLibrary& table) {
#define TARVELIN_FONTCONFIG_BIND(name) library.bind(table.name, #name);
        TARVELIN_FONTCONFIG_FUNCTIONS(TARVELIN_FONTCONFIG_BIND)
#undef TARVELIN_FONTCONFIG_BIND
      });
}

}  // namespace

std::optional<pdf::PdfLibraries> loadPdfLibraries(const LibraryNames& names, std::string& error) {
  pdf::PdfLibraries libraries{loadCairo(names.cairo, error), nullptr};
  if (!libraries.cairo) return std::nullopt;
  // Reached only with cairo loaded, so `error` speaks of the first library that failed.
  libraries.fontconfig = loadFontconfig(names.fontconfig, error);
  if (!libraries.fontconfig) return std::nullopt;
  return libraries;
}

pdf::PdfLibraries requirePdfLibraries() {
  std::string error;
  std::optional<pdf::PdfLibraries> libraries = loadPdfLibraries(LibraryNames{}, error);
  if (!libraries) throw std::runtime_error(error);
  return std::move(*libraries);
}

}  // namespace tarvelin::host

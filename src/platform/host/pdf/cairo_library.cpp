/*
 * Fills a table of cairo function pointers from a shared library at run time: the macro turns the
 * function list into one bind call per entry, pairing the member with its own name as the symbol.
 */
#include "platform/host/pdf/cairo_library.h"

#include "platform/host/printer/shared_library.h"

namespace tarvelin::host::pdf {

std::shared_ptr<const CairoLibrary> loadCairoLibrary(const std::string& soname,
                                                     std::string& error) {
  return loadFunctionTable<CairoLibrary>(soname, "rendering PDFs", error,
                                         [](SharedLibrary& library, CairoLibrary& table) {
#define TARVELIN_CAIRO_BIND(name) library.bind(table.name, #name);
                                           TARVELIN_CAIRO_FUNCTIONS(TARVELIN_CAIRO_BIND)
#undef TARVELIN_CAIRO_BIND
                                         });
}

}  // namespace tarvelin::host::pdf

#include "platform/host/pdf/cairo_library.h"

#include "platform/host/printer/shared_library.h"

namespace tarvelin::host::pdf {

std::shared_ptr<const CairoLibrary> loadCairoLibrary(const std::string& soname,
                                                     std::string& error) {
  SharedLibrary library(soname);
  auto table = std::make_shared<CairoLibrary>();
#define TARVELIN_CAIRO_BIND(name) library.bind(table->name, #name);
  TARVELIN_CAIRO_FUNCTIONS(TARVELIN_CAIRO_BIND)
#undef TARVELIN_CAIRO_BIND
  if (!library.failure().empty()) {
    error = library.unusableFor("rendering PDFs");
    return nullptr;
  }
  return table;
}

}  // namespace tarvelin::host::pdf

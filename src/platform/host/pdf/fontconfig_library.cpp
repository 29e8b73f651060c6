#include "platform/host/pdf/fontconfig_library.h"

#include "platform/host/printer/shared_library.h"

namespace tarvelin::host::pdf {

std::shared_ptr<const FontconfigLibrary> loadFontconfigLibrary(const std::string& soname,
                                                               std::string& error) {
  SharedLibrary library(soname);
  auto table = std::make_shared<FontconfigLibrary>();
#define TARVELIN_FONTCONFIG_BIND(name) library.bind(table->name, #name);
  TARVELIN_FONTCONFIG_FUNCTIONS(TARVELIN_FONTCONFIG_BIND)
#undef TARVELIN_FONTCONFIG_BIND
  if (!library.failure().empty()) {
    error = library.unusableFor("rendering PDFs");
    return nullptr;
  }
  return table;
}

}  // namespace tarvelin::host::pdf

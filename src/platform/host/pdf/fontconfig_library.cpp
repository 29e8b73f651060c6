/*
 * Fills the fontconfig function table at run time from the library under the given soname.
 */
#include "platform/host/pdf/fontconfig_library.h"

#include "platform/host/printer/shared_library.h"

namespace tarvelin::host::pdf {

std::shared_ptr<const FontconfigLibrary> loadFontconfigLibrary(const std::string& soname,
                                                               std::string& error) {
  return loadFunctionTable<FontconfigLibrary>(
      soname, "rendering PDFs", error, [](SharedLibrary& library, FontconfigLibrary& table) {
// The entry FcFontMatch, for instance, becomes library.bind(table.FcFontMatch, "FcFontMatch").
#define TARVELIN_FONTCONFIG_BIND(name) library.bind(table.name, #name);
        TARVELIN_FONTCONFIG_FUNCTIONS(TARVELIN_FONTCONFIG_BIND)
#undef TARVELIN_FONTCONFIG_BIND
      });
}

}  // namespace tarvelin::host::pdf

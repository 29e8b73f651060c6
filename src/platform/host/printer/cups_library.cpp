/*
 * Fills a CupsLibrary table from the shared library the caller names.
 */
#include "platform/host/printer/cups_library.h"

#include "platform/host/printer/shared_library.h"

namespace tarvelin::host {

std::shared_ptr<const CupsLibrary> loadCupsLibrary(const std::string& soname, std::string& error) {
  return loadFunctionTable<CupsLibrary>(soname, "printing through CUPS", error,
                                        [](SharedLibrary& library, CupsLibrary& table) {
// The entry cupsUser expands to library.bind(table.cupsUser, "cupsUser"), so member and looked-up
// name come from one token.
#define TARVELIN_CUPS_BIND(name) library.bind(table.name, #name);
                                          TARVELIN_CUPS_FUNCTIONS(TARVELIN_CUPS_BIND)
#undef TARVELIN_CUPS_BIND
                                        });
}

}  // namespace tarvelin::host

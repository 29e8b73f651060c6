#include "host/printer/system_paper.h"

#include <langinfo.h>
#include <locale.h>
#include <paper.h>
#include <strings.h>

#include <cstdlib>
#include <string>

namespace tarvelin::host {
namespace {

// The height the locale gives its paper in, in millimetres: 297 is A4.
constexpr long kA4HeightMillimetres = 297;

std::string libpaperName() {
  paperinit();
  std::string name;
  if (char* chosen = systempapername()) {
    name = chosen;
    std::free(chosen);
  }
  paperdone();
  return name;
}

pdf::Paper localePaper() {
  const locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return pdf::Paper::Letter;
  // The height comes back as the value of the pointer, as glibc defines it for these items.
  const auto height = reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale));
  freelocale(locale);
  return height == kA4HeightMillimetres ? pdf::Paper::A4 : pdf::Paper::Letter;
}

}  // namespace

pdf::Paper systemPaper() {
  const std::string name = libpaperName();
  if (name.empty()) return localePaper();
  return strcasecmp(name.c_str(), "a4") == 0 ? pdf::Paper::A4 : pdf::Paper::Letter;
}

}  // namespace tarvelin::host

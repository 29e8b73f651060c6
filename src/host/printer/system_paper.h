#pragma once

// The paper the system says to print on, for rendered pages when --paper does not choose.

#include "pdf/page_geometry.h"

namespace tarvelin::host {

// libpaper's choice (PAPERSIZE, then the file PAPERCONF names or /etc/papersize), else the
// paper of the LC_PAPER locale, else Letter. A4 for "a4", Letter for every other name.
pdf::Paper systemPaper();

}  // namespace tarvelin::host

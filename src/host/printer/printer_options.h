#pragma once

// What the user chose about the printer: where LPT1 goes, and, for the targets that render
// pages, how the pages are laid out.

#include <string>

#include "host/printer/printer_target.h"
#include "pdf/page_geometry.h"

namespace tarvelin::host {

struct PrinterOptions {
  std::string target{kDefaultPrinterTarget};
  // Handed as it is to the renderer; the targets that render no pages never look at it.
  pdf::PrinterOptions pages{};
};

}  // namespace tarvelin::host

#pragma once

// The spellings of the --printer target: which kind of printer a target names, and what
// follows its scheme. The options and the printer that is opened both read them here.

#include <cstdint>
#include <string_view>

namespace tarvelin::host {

// Where LPT1 goes when no target is given: a file in the working directory.
inline constexpr std::string_view kDefaultPrinterTarget = "LPT1.PRN";

enum class TargetKind : std::uint8_t {
  NoPort,          // none
  RawQueue,        // lp, lp:QUEUE
  RenderingQueue,  // lp+pdf, lp+pdf:QUEUE
  PdfDirectory,    // pdf:DIR
  StandardOutput,  // -
  Path,            // anything else
};

struct PrinterTarget {
  TargetKind kind = TargetKind::Path;
  // The queue (empty for the default one), the directory or the path.
  std::string_view rest;
  // What a scheme given with nothing after its colon fails to name ("queue" for "lp:",
  // "directory" for "pdf:"), for the opening to refuse; empty for every other target.
  std::string_view missing;
};

// `target` read by its scheme.
PrinterTarget readPrinterTarget(std::string_view target);

// Whether the target renders pages as PDF, the only targets that have paper.
bool targetRendersPages(std::string_view target);

}  // namespace tarvelin::host

/*
 * Sorts a target by its spelling alone, without looking at files or queues; text that fits no
 * scheme is a path. The views returned point into the caller's text, which must outlive them.
 */
#include "host/printer/printer_target.h"

#include <optional>

namespace tarvelin::host {

namespace {

// A queue scheme alone names the default queue; followed by ':' it must name one.
std::optional<PrinterTarget> queueTarget(std::string_view target, std::string_view scheme,
                                         TargetKind kind) {
  if (target == scheme) return PrinterTarget{kind, {}, {}};
  // The size test keeps the index in range. With the scheme "lp", "lp+pdf" fails here because its
  // third character is '+', so it gets through to its own scheme.
  if (target.size() > scheme.size() && target.starts_with(scheme) && target[scheme.size()] == ':') {
    const std::string_view queue = target.substr(scheme.size() + 1);
    return PrinterTarget{kind, queue, queue.empty() ? "queue" : ""};
  }
  return std::nullopt;
}

}  // namespace

PrinterTarget readPrinterTarget(std::string_view target) {
  if (target == "none") return {TargetKind::NoPort, {}, {}};
  if (target == "-") return {TargetKind::StandardOutput, {}, {}};
  if (auto queue = queueTarget(target, "lp", TargetKind::RawQueue)) return *queue;
  if (auto queue = queueTarget(target, "lp+pdf", TargetKind::RenderingQueue)) return *queue;
  constexpr std::string_view kPdfPrefix = "pdf:";
  if (target.starts_with(kPdfPrefix)) {
    const std::string_view directory = target.substr(kPdfPrefix.size());
    return {TargetKind::PdfDirectory, directory, directory.empty() ? "directory" : ""};
  }
  // Matching is exact, so "pdf" without a colon or "NONE" ends up here as a file name.
  return {TargetKind::Path, target, {}};
}

bool targetRendersPages(std::string_view target) {
  const TargetKind kind = readPrinterTarget(target).kind;
  return kind == TargetKind::RenderingQueue || kind == TargetKind::PdfDirectory;
}

}  // namespace tarvelin::host

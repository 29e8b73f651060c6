#include "host/printer/open_printer.h"

#include <signal.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "pdf/font_lookup.h"
#include "pdf/pdf_renderer.h"
#include "host/printer/cups_pdf_printer.h"
#include "host/printer/cups_printer.h"
#include "host/printer/load_pdf_libraries.h"
#include "host/printer/no_port_printer.h"
#include "host/printer/pdf_printer.h"
#include "host/printer/stream_printer.h"

namespace tarvelin::host {

namespace {

constexpr std::string_view kNoPrinter = "none";
constexpr std::string_view kCups = "lp";
constexpr std::string_view kCupsPdf = "lp+pdf";
constexpr std::string_view kPdfPrefix = "pdf:";

// Failed writes come back as errors to report, never as signals that end the program.
void ignoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

// "lp" and "lp+pdf" alone, or followed by ":QUEUE"; nullopt for any other target.
std::optional<std::string_view> queueOf(std::string_view target, std::string_view scheme) {
  if (target == scheme) return std::string_view();
  if (target.starts_with(scheme) && target.size() > scheme.size() && target[scheme.size()] == ':') {
    return target.substr(scheme.size() + 1);
  }
  return std::nullopt;
}

std::unique_ptr<HostPrinter> namesNothing(std::string_view target, std::string_view what) {
  return std::make_unique<NoPortPrinter>("printer target \"" + std::string(target) +
                                         "\" names no " + std::string(what));
}

// Each job rendered to PDF and printed on the queue. The renderer keeps the libraries it
// draws with for as long as the printer lives.
std::unique_ptr<HostPrinter> openRenderingQueue(std::string_view queue,
                                                const pdf::PrinterOptions& options,
                                                const LibraryNames& names) {
  std::string reason;
  std::optional<pdf::PdfLibraries> libraries = loadPdfLibraries(names, reason);
  if (!libraries) return std::make_unique<NoPortPrinter>(reason);
  std::shared_ptr<pdf::PdfRenderer> renderer;
  try {
    renderer = std::make_shared<pdf::PdfRenderer>(*libraries,
                                                  pdf::findMonospaceFonts(*libraries->fontconfig));
  } catch (const std::runtime_error& failure) {
    return std::make_unique<NoPortPrinter>(std::string("cannot render PDFs: ") + failure.what());
  }
  StartRendering start = [renderer](const pdf::PrinterOptions& given, JobFile file) {
    return std::make_unique<PdfJob>(*renderer, given, std::move(file));
  };
  return openCupsPdfPrinter(queue, options, std::move(start), names);
}

}  // namespace

std::unique_ptr<HostPrinter> openHostPrinter(const std::string& target,
                                             const pdf::PrinterOptions& options,
                                             const LibraryNames& names) {
  ignoreWriteSignals();
  if (target == kNoPrinter) return std::make_unique<NoPortPrinter>("");
  // "lp:" is a slip for a queue name, not a file to create.
  if (const auto queue = queueOf(target, kCups)) {
    if (queue->empty() && target != kCups) return namesNothing(target, "queue");
    return openCupsPrinter(*queue, names);
  }
  if (const auto queue = queueOf(target, kCupsPdf)) {
    if (queue->empty() && target != kCupsPdf) return namesNothing(target, "queue");
    return openRenderingQueue(*queue, options, names);
  }
  if (target.starts_with(kPdfPrefix)) {
    if (target.size() == kPdfPrefix.size()) return namesNothing(target, "directory");
    const std::filesystem::path directory(target.substr(kPdfPrefix.size()));
    // A mistyped directory is told at once rather than made, with every directory above it.
    if (std::error_code error; !std::filesystem::is_directory(directory, error)) {
      return std::make_unique<NoPortPrinter>("printer target \"" + target +
                                             "\": no such directory");
    }
    return openPdfPrinter(directory, options, names);
  }
  return openPathPrinter(target, kPrinterTimeOut, target == kDefaultPrinterTarget);
}

}  // namespace tarvelin::host

/*
 * Reads the target text once and passes what follows its scheme to the opener for that kind. A
 * missing name, directory, library or font found here becomes a NoPortPrinter carrying the reason,
 * so the caller gets a printer object for these too. The write signals are ignored before any
 * target is opened.
 */
#include "host/printer/open_printer.h"

#include <signal.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "host/printer/cups_pdf_printer.h"
#include "host/printer/cups_printer.h"
#include "host/printer/load_pdf_libraries.h"
#include "host/printer/no_port_printer.h"
#include "host/printer/pdf_printer.h"
#include "host/printer/stream_printer.h"
#include "pdf/font_lookup.h"
#include "pdf/pdf_renderer.h"

namespace tarvelin::host {

namespace {

// Failed writes come back as errors to report, never as signals that end the program.
void ignoreWriteSignals() {
  struct sigaction ignore {};
  // The disposition holds for the whole process and survives exec, so programs started from here
  // begin with both signals ignored as well.
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

// `what` is the word readPrinterTarget left in `missing`: "lp:" gives the reason: printer target
// "lp:" names no queue.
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
  // PdfJob keeps only a reference to the renderer, so this callable's share is what keeps it alive
  // once the function has returned; no job may outlive it.
  StartRendering start = [renderer](const pdf::PrinterOptions& given, JobFile file) {
    return std::make_unique<PdfJob>(*renderer, given, std::move(file));
  };
  return openCupsPdfPrinter(queue, options, std::move(start), names);
}

}  // namespace

std::unique_ptr<HostPrinter> openHostPrinter(const PrinterOptions& options,
                                             const LibraryNames& names) {
  ignoreWriteSignals();
  const std::string& target = options.target;
  const PrinterTarget read = readPrinterTarget(target);
  // Tested before the switch because such a target still carries its kind: "lp:" reads as RawQueue
  // with an empty rest, the same as plain "lp", and would go to the default queue.
  if (!read.missing.empty()) return namesNothing(target, read.missing);
  switch (read.kind) {
    case TargetKind::NoPort:
      return std::make_unique<NoPortPrinter>("");
    case TargetKind::RawQueue:
      return openCupsPrinter(read.rest, names);
    case TargetKind::RenderingQueue:
      return openRenderingQueue(read.rest, options.pages, names);
    case TargetKind::PdfDirectory: {
      const std::filesystem::path directory(read.rest);
      // A mistyped directory is told at once rather than made, with every directory above it.
      if (std::error_code error; !std::filesystem::is_directory(directory, error)) {
        return std::make_unique<NoPortPrinter>("printer target \"" + target +
                                               "\": no such directory");
      }
      // The PDF printer creates missing directories itself, so the check above has to come first.
      return openPdfPrinter(directory, options.pages, names);
    }
    case TargetKind::StandardOutput:
      return openStandardOutputPrinter(kPrinterTimeOut);
    case TargetKind::Path:
      break;
  }
  // The origin is decided by the text alone: LPT1.PRN typed by the user counts as Default, while
  // ./LPT1.PRN counts as Named.
  return openPathPrinter(target, kPrinterTimeOut,
                         target == kDefaultPrinterTarget ? PathOrigin::Default : PathOrigin::Named);
}

}  // namespace tarvelin::host

#include "platform/host/printer/open_printer.h"

#include <signal.h>

#include <optional>
#include <string_view>

#include "platform/host/printer/cups_pdf_printer.h"
#include "platform/host/printer/cups_printer.h"
#include "platform/host/printer/no_port_printer.h"
#include "platform/host/printer/stream_printer.h"

#if __has_include("platform/host/pdf/pdf_printer.h")
#include "platform/host/pdf/pdf_printer.h"
#define TARVELIN_HAS_PDF 1
#else
#define TARVELIN_HAS_PDF 0
#endif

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

std::unique_ptr<HostPrinter> withoutPdf(std::string_view target) {
  return std::make_unique<NoPortPrinter>("printer target \"" + std::string(target) +
                                         "\": PDF output is not part of this build");
}

}  // namespace

std::unique_ptr<HostPrinter> openHostPrinter(const std::string& target,
                                             [[maybe_unused]] const PrinterOptions& options) {
  ignoreWriteSignals();
  if (target == kNoPrinter) return std::make_unique<NoPortPrinter>("");
  // "lp:" is a slip for a queue name, not a file to create.
  if (const auto queue = queueOf(target, kCups)) {
    if (queue->empty() && target != kCups) return namesNothing(target, "queue");
    return openCupsPrinter(*queue);
  }
  if (const auto queue = queueOf(target, kCupsPdf)) {
    if (queue->empty() && target != kCupsPdf) return namesNothing(target, "queue");
#if TARVELIN_HAS_PDF
    return openCupsPdfPrinter(*queue, options, renderPdf);
#else
    return withoutPdf(target);
#endif
  }
  if (target.starts_with(kPdfPrefix)) {
    if (target.size() == kPdfPrefix.size()) return namesNothing(target, "directory");
#if TARVELIN_HAS_PDF
    return openPdfPrinter(std::filesystem::path(target.substr(kPdfPrefix.size())), options);
#else
    return withoutPdf(target);
#endif
  }
  return openPathPrinter(target, kPrinterTimeOut);
}

}  // namespace tarvelin::host

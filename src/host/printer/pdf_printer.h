#pragma once

// The `pdf:` printer target: the byte stream a listing sends to the printer, rendered into PDF
// pages that look like the compressed print of an Epson-compatible dot-matrix printer.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "pdf/page_geometry.h"
#include "pdf/pdf_libraries.h"
#include "host/printer/host_printer.h"
#include "host/printer/shared_library.h"

namespace tarvelin::host {

// The name and title of a job printed before any file was opened.
inline constexpr const char* kUnnamedJob = "listing";

// A printer that writes one PDF per job into `dir` (created when missing), named after the
// file listed last and the time the job began, under a name that never overwrites an earlier
// file. A job is the bytes from the first one after the previous job ended up to the next
// onIdle(); a job that gives no page (0Fh alone) leaves no file. A job's first byte answers
// the I/O-error status when no file can be created in `dir`, a byte whose page cannot be
// written answers it and loses the job, and so does the byte after a job whose PDF could not
// be finished. Unavailable (no port) when cairo or fontconfig cannot be loaded under `names`,
// when `dir` is not a directory, or when the font is not installed.
std::unique_ptr<HostPrinter> openPdfPrinter(const std::filesystem::path& dir,
                                            const pdf::PrinterOptions& options,
                                            const LibraryNames& names = {});

// Renders the printer bytes of one job into the PDF `file`, replacing it; a job that gives no
// page leaves the file empty. Throws std::runtime_error when the font is missing or the file
// cannot be written; the file is then removed.
void renderPdf(const pdf::PdfLibraries& libraries, std::span<const std::uint8_t> job,
               const pdf::PrinterOptions& options, const std::filesystem::path& file);
// The same with the libraries loaded under their usual names, for a caller that renders a
// job now and then; that they cannot be loaded is a std::runtime_error too.
void renderPdf(std::span<const std::uint8_t> job, const pdf::PrinterOptions& options,
               const std::filesystem::path& file);

}  // namespace tarvelin::host

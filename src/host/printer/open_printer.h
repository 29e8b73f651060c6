#pragma once

// Turns the --printer target into the host printer that stands for LPT1.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "host/printer/host_printer.h"
#include "host/printer/printer_options.h"
#include "host/printer/shared_library.h"

namespace tarvelin::host {

// How long a printer may take no bytes at all before the write counts as timed out.
inline constexpr std::chrono::milliseconds kPrinterTimeOut{20000};

// Targets (read by readPrinterTarget):
//   none            no printer port (68 at every use)
//   lp, lp:QUEUE    a raw job on the default or the named CUPS queue
//   lp+pdf[:QUEUE]  each job rendered to PDF and printed as a normal CUPS job
//   pdf:DIR         each job rendered to a PDF file in DIR
//   -               standard output, paced as a FIFO is; never a terminal
//   anything else   a path, resolved once here: a regular file (created if missing, always
//                   appended to), a character device (written raw) or a FIFO. The default
//                   LPT1.PRN is never reached through a symbolic link and must be a regular
//                   file of the user's own.
// The CUPS and PDF targets load the libraries they need under `names` here, and only they do.
// Never returns null: a target that cannot be opened (a library among them) gives a printer
// without a port whose unavailableReason() says why. The first call also makes the process
// ignore SIGPIPE and SIGXFSZ, so a reader that went away or a file that hit its size limit
// turns into a failed write (25) instead of ending the program.
std::unique_ptr<HostPrinter> openHostPrinter(const PrinterOptions& options,
                                             const LibraryNames& names = {});

}  // namespace tarvelin::host

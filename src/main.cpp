// The program's entry on a Linux terminal. The host options stand in for the PC's own set-up
// (display mode, drives, printer port); the program itself reads no command line. The
// run-time then runs the program on the terminal, and the terminal is given back with the
// program's last screen left on it.

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/disk/drive_map.h"
#include "platform/host/disk/host_disk.h"
#include "platform/host/host_platform.h"
#include "platform/host/host_termination.h"
#include "platform/host/options.h"
#include "platform/host/printer/open_printer.h"
#include "program/program.h"

namespace {

namespace host = tarvelin::host;

constexpr std::string_view kProgram = "tarvelin";
constexpr int kUsageStatus = 2;
constexpr int kSignalStatusBase = 128;
constexpr int kInternalStatus = static_cast<int>(tarvelin::ExitKind::Internal);

int usageError(const std::string& reason) {
  std::cerr << kProgram << ": " << reason << "\n\n" << host::usageText(kProgram);
  return kUsageStatus;
}

// The drive options in the order given; an error message for the first that is wrong.
std::string applyDriveOptions(const host::HostOptions& options, host::DriveMap& drives) {
  std::string error;
  for (const std::string& drive : options.drives) {
    if (!drives.addDriveOption(drive, error)) return error;
  }
  if (options.currentDrive && !drives.setCurrentDriveOption(*options.currentDrive, error)) {
    return error;
  }
  return {};
}

// Runs the program on the terminal; the exit status.
int runOnTerminal(const host::HostOptions& options, host::HostDisk& disk,
                  host::HostPrinter& printer) {
  host::HostPlatform platform(disk, printer, options.terminal);
  int status = 0;
  std::string failure;
  try {
    tarvelin::Program program(platform);
    status = static_cast<int>(program.run());
  } catch (const host::HostTermination& termination) {
    status = kSignalStatusBase + termination.signal;
  } catch (const std::exception& error) {
    failure = error.what();
    status = kInternalStatus;
  } catch (...) {
    failure = "an unexpected exception";
    status = kInternalStatus;
  }
  platform.finish();
  if (!failure.empty()) std::cerr << kProgram << ": internal failure: " << failure << "\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const host::ParsedOptions parsed = host::parseOptions(arguments);
  switch (parsed.outcome) {
    case host::OptionsOutcome::ShowHelp:
      std::cout << host::usageText(kProgram);
      return 0;
    case host::OptionsOutcome::ShowVersion:
      std::cout << kProgram << " " << TARVELIN_VERSION << "\n";
      return 0;
    case host::OptionsOutcome::Invalid:
      return usageError(parsed.error);
    case host::OptionsOutcome::Run:
      break;
  }
  if (!host::standardStreamsAreTerminals()) {
    return usageError("standard input and output must be a terminal");
  }

  const host::HostOptions& options = parsed.options;
  host::DriveMap drives = host::DriveMap::standard();
  if (const std::string error = applyDriveOptions(options, drives); !error.empty()) {
    return usageError(error);
  }
  if (const std::string problem = drives.problem(); !problem.empty()) {
    std::cerr << kProgram << ": " << problem << "\n";
    return kUsageStatus;
  }
  const std::unique_ptr<host::HostPrinter> printer =
      host::openHostPrinter(options.printer, options.printerOptions);
  host::HostDisk disk(drives, options.lineEnds);

  int status = 0;
  try {
    status = runOnTerminal(options, disk, *printer);
  } catch (const host::TerminalUnavailable& unavailable) {
    std::cerr << kProgram << ": " << unavailable.what() << "\n";
    return kUsageStatus;
  }
  if (const std::string reason = printer->unavailableReason(); !reason.empty()) {
    std::cerr << kProgram << ": " << reason << "\n";
  }
  // The program had already gone back to its prompt when the target refused the last bytes
  // it held; nothing else would ever tell the user.
  if (const std::string failure = printer->unreportedFailure(); !failure.empty()) {
    std::cerr << kProgram << ": the last listing did not all reach the printer: " << failure
              << "\n";
  }
  return status;
}

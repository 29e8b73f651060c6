// The program's entry on Linux. The host options stand in for the PC's own set-up (display
// mode, drives, printer port), and the FILE arguments are answers for the prompt. The run-time
// runs the program on the terminal, which is given back with the program's last screen left on
// it, with the FILEs typed at its prompt; or, with FILEs and no screen to draw (or none
// wanted), on the headless platform.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/config_file.h"
#include "host/disk/drive_map.h"
#include "host/disk/host_disk.h"
#include "host/exit_status.h"
#include "host/headless_platform.h"
#include "host/host_platform.h"
#include "host/host_termination.h"
#include "host/options.h"
#include "host/printer/open_printer.h"
#include "host/process_start.h"
#include "host/stderr_text.h"
#include "program/host_run.h"

namespace {

namespace host = tarvelin::host;

constexpr std::string_view kProgram = "tarvelin";
using host::kInternalStatus;
using host::kListingFailedStatus;
using host::kSignalStatusBase;
using host::kUsageStatus;

// The run-time's ending kinds are returned as they are, so they must be the list's statuses.
static_assert(static_cast<int>(tarvelin::ExitKind::Normal) == host::kDoneStatus);
static_assert(static_cast<int>(tarvelin::ExitKind::Abnormal) == host::kBreakStatus);
static_assert(static_cast<int>(tarvelin::ExitKind::Internal) == host::kInternalStatus);

int usageError(const std::string& reason) {
  std::cerr << kProgram << ": " << reason << "\nTry '" << kProgram
            << " --help' for more information.\n";
  return kUsageStatus;
}

// The help and the version are the output asked for, so a write that fails is a failure, and
// so is one to a standard output the program was started without (now /dev/null).
int writeRequested(const std::string& text, const host::MissingStandardDescriptors& missing) {
  if (missing.output) {
    std::cerr << kProgram << ": write error: " << std::strerror(EBADF) << "\n";
    return kUsageStatus;
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      std::cerr << kProgram << ": write error: " << std::strerror(errno) << "\n";
      return kUsageStatus;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The config file, when there is one; what is there and cannot be read is a problem.
host::ConfigReading readConfig() {
  const std::optional<std::string> path =
      host::configFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  return path ? host::readConfigFile(*path) : host::ConfigReading{};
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

// Runs the program on `platform` and then gives the platform back; the exit status.
template <typename HostMachine>
int runProgram(HostMachine& platform, tarvelin::Answers answers) {
  std::string failure;
  const int status = tarvelin::runOnHost(platform, answers, failure);
  if (!failure.empty()) std::cerr << kProgram << ": internal failure: " << failure << "\n";
  return status;
}

// Runs the program on the terminal; the exit status.
int runOnTerminal(const host::HostOptions& options, host::HostDisk& disk,
                  host::HostPrinter& printer, host::GivenNames* names) {
  host::HostPlatform platform(disk, printer, options.terminal, names);
  return runProgram(platform,
                    names != nullptr ? tarvelin::Answers::Given : tarvelin::Answers::Typed);
}

// Lists the FILEs on the headless platform; the exit status.
int runHeadless(const host::HostOptions& options, host::GivenNames& names, host::HostDisk& disk,
                host::HostPrinter& printer) {
  host::HeadlessOptions headless;
  if (options.terminal.videoMode) headless.videoMode = *options.terminal.videoMode;
  headless.showProgress = ::isatty(STDERR_FILENO) != 0;
  host::HeadlessPlatform platform(disk, printer, names, headless);
  return runProgram(platform, tarvelin::Answers::Given);
}

// The program from its command line to its exit status; what it cannot start with (too few
// descriptors, no memory) is thrown to main.
int runFromCommandLine(int argc, char** argv) {
  const host::MissingStandardDescriptors missing = host::openMissingStandardDescriptors();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const host::ConfigReading config = readConfig();
  const host::ParsedOptions parsed = host::parseOptions(arguments, config.file);
  switch (parsed.outcome) {
    case host::OptionsOutcome::ShowHelp:
      return writeRequested(host::usageText(kProgram), missing);
    case host::OptionsOutcome::ShowVersion:
      return writeRequested(host::versionText(kProgram, TARVELIN_VERSION), missing);
    case host::OptionsOutcome::Invalid:
      return usageError(parsed.error);
    case host::OptionsOutcome::Run:
      break;
  }
  const host::HostOptions& options = parsed.options;
  if (!config.problem.empty() && !options.noConfig) {
    std::cerr << kProgram << ": " << config.problem << "\n";
    return kUsageStatus;
  }

  // Every option is checked before the terminal is.
  host::DriveMap drives = host::DriveMap::standard();
  if (const std::string error = applyDriveOptions(options, drives); !error.empty()) {
    return usageError(error);
  }
  if (const std::string problem = drives.problem(); !problem.empty()) {
    std::cerr << kProgram << ": " << problem << "\n";
    return kUsageStatus;
  }
  // A target that cannot be used is told before the terminal is looked at, and nothing of it
  // is created yet.
  const std::unique_ptr<host::HostPrinter> printer = host::openHostPrinter(options.printer);
  if (const std::string reason = printer->unavailableReason(); !reason.empty()) {
    // The reason holds the target as it was given: shown escaped, and bounded as a name and
    // the words around it are.
    std::cerr << kProgram << ": "
              << host::escapedForTerminal(reason, host::kShownNameLength + host::kShownValueLength)
              << "\n";
    return kUsageStatus;
  }
  std::vector<host::GivenName> names;
  for (const std::string& file : options.files) {
    std::optional<host::GivenName> name = host::givenNameFor(file);
    if (!name) {
      return usageError("'" + host::escapedForTerminal(file, host::kShownNameLength) +
                        "' names a directory, not a file");
    }
    names.push_back(std::move(*name));
  }
  const auto listsStandardInput = std::count_if(
      names.begin(), names.end(), [](const host::GivenName& name) { return name.standardInput; });
  if (listsStandardInput > 1) return usageError("'-' (standard input) may be given only once");
  // Keys and text would share it.
  if (listsStandardInput != 0 && ::isatty(STDIN_FILENO) != 0) {
    std::cerr << kProgram << ": '-' lists standard input, which is the terminal\n";
    return kUsageStatus;
  }
  // Without a terminal, or without the screen, FILEs are listed headless, with the progress
  // on standard error when that is a terminal. Standard input listed leaves the keys to the
  // controlling terminal, when there is one.
  host::UniqueFd standardInput;
  bool headless = options.noScreen || !host::standardStreamsAreTerminals();
  if (listsStandardInput != 0) {
    headless = options.noScreen || ::isatty(STDOUT_FILENO) == 0;
    if (!headless) standardInput = host::setStandardInputAside();
    if (!standardInput.valid()) {
      headless = true;
      standardInput = host::copyOfStandardInput();
    }
  }
  if (headless && names.empty()) {
    return usageError("standard input and output must be a terminal, or FILEs given");
  }

  host::HostDisk disk(drives, options.lineEnds, options.encoding);
  disk.setStandardInput(std::move(standardInput));
  // The FILEs of one directory are matched against one reading of it.
  if (!names.empty()) disk.keepDirectoryReadings();
  const bool typed = !names.empty();
  host::GivenNames given(disk, std::move(names));

  int status = 0;
  host::ignoreEndingSignals();
  try {
    status = headless ? runHeadless(options, given, disk, *printer)
                      : runOnTerminal(options, disk, *printer, typed ? &given : nullptr);
    status = tarvelin::reportFailures(given, status, std::cerr, kProgram);
  } catch (const host::TerminalUnavailable& unavailable) {
    std::cerr << kProgram << ": " << unavailable.what() << "\n";
    return kUsageStatus;
  }
  // The program had already gone back to its prompt when the target refused the last bytes
  // it held; nothing else would ever tell the user. A run given names has told it already,
  // with the name it belongs to.
  if (const std::string failure = printer->unreportedFailure(); !typed && !failure.empty()) {
    std::cerr << kProgram << ": the last listing did not all reach the printer: " << failure
              << "\n";
    if (status == 0) status = kListingFailedStatus;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return runFromCommandLine(argc, argv);
  } catch (const std::exception& failure) {
    std::cerr << kProgram << ": cannot start: " << failure.what() << "\n";
  } catch (...) {
    std::cerr << kProgram << ": cannot start\n";
  }
  return kUsageStatus;
}

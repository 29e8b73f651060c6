#pragma once

// The host's command line and its config file. The options stand in for the PC's own
// configuration (the display mode found at start, the drives, the printer port); the FILE
// arguments are answers for the prompt, each given whole.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/config_file.h"
#include "host/disk/line_ends.h"
#include "host/disk/text_encoding.h"
#include "host/printer/printer_options.h"

namespace tarvelin::host {

struct TerminalOptions {
  // The display mode found at start, 0 to 7; when not given, 3, or 1 on a terminal narrower
  // than 80 columns.
  std::optional<std::uint8_t> videoMode;
  // Tones keep their timing but ring no bell.
  bool quiet = false;
};

struct HostOptions {
  TerminalOptions terminal;
  std::vector<std::string> drives;  // each "L=DIR", in the order given
  std::optional<std::string> currentDrive;
  LineEnds lineEnds = LineEnds::Auto;
  Encoding encoding = Encoding::Auto;
  PrinterOptions printer;
  // No screen is drawn, even on a terminal: the run is headless.
  bool noScreen = false;
  bool noConfig = false;
  // The FILE arguments, in the order given.
  std::vector<std::string> files;
};

enum class OptionsOutcome : std::uint8_t { Run, ShowHelp, ShowVersion, Invalid };

struct ParsedOptions {
  OptionsOutcome outcome = OptionsOutcome::Run;
  HostOptions options;
  std::string error;  // for Invalid: what was wrong, in one line
};

// `arguments` without the program's name. The config file's options come first and the
// command line's after them, so the command line wins; --no-config leaves the file out.
ParsedOptions parseOptions(std::span<const std::string_view> arguments,
                           const std::optional<ConfigFile>& config = std::nullopt);

// The options and the exit statuses, from the tables they are parsed and returned by.
std::string usageText(std::string_view programName);

std::string versionText(std::string_view programName, std::string_view version);

// Whether standard input and standard output are both a terminal.
bool standardStreamsAreTerminals();

}  // namespace tarvelin::host

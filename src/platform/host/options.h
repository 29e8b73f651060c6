#pragma once

// The host's command line. Its options stand in for the PC's own configuration (the display
// mode found at start, the drives, the printer port); the program itself reads no command line.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/page_geometry.h"
#include "platform/host/disk/line_ends.h"
#include "platform/host/printer/open_printer.h"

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
  std::string printer{kDefaultPrinterTarget};
  pdf::PrinterOptions printerOptions;
};

enum class OptionsOutcome : std::uint8_t { Run, ShowHelp, ShowVersion, Invalid };

struct ParsedOptions {
  OptionsOutcome outcome = OptionsOutcome::Run;
  HostOptions options;
  std::string error;  // for Invalid: what was wrong, in one line
};

// `arguments` without the program's name.
ParsedOptions parseOptions(std::span<const std::string_view> arguments);

std::string usageText(std::string_view programName);

// Whether standard input and standard output are both a terminal.
bool standardStreamsAreTerminals();

}  // namespace tarvelin::host

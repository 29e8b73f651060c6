#include "platform/host/options.h"

#include <unistd.h>

namespace tarvelin::host {

namespace {

struct Argument {
  std::string_view name;
  std::optional<std::string_view> attachedValue;  // from --name=value
};

Argument split(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return {argument, std::nullopt};
  return {argument.substr(0, equals), argument.substr(equals + 1)};
}

bool takesValue(std::string_view name) {
  return name == "--video-mode" || name == "--drive" || name == "--current-drive" ||
         name == "--printer" || name == "--paper";
}

bool isFlag(std::string_view name) {
  return name == "--quiet" || name == "--fit" || name == "--help" || name == "-h" ||
         name == "--version";
}

ParsedOptions invalid(std::string error) {
  ParsedOptions parsed;
  parsed.outcome = OptionsOutcome::Invalid;
  parsed.error = std::move(error);
  return parsed;
}

// Sets the option `name` from `value`; an error message when the value is not one it takes.
std::optional<std::string> apply(std::string_view name, std::string_view value,
                                 HostOptions& options) {
  if (name == "--video-mode") {
    if (value.size() != 1 || value[0] < '0' || value[0] > '7') {
      return "--video-mode takes a display mode from 0 to 7, not '" + std::string(value) + "'";
    }
    options.terminal.videoMode = static_cast<std::uint8_t>(value[0] - '0');
  } else if (name == "--drive") {
    options.drives.emplace_back(value);
  } else if (name == "--current-drive") {
    options.currentDrive = std::string(value);
  } else if (name == "--printer") {
    if (value.empty()) return "--printer needs a target";
    options.printer = std::string(value);
  } else if (name == "--paper") {
    if (value == "letter") {
      options.printerOptions.paper = pdf::Paper::Letter;
    } else if (value == "a4") {
      options.printerOptions.paper = pdf::Paper::A4;
    } else {
      return "--paper takes letter or a4, not '" + std::string(value) + "'";
    }
  }
  return std::nullopt;
}

}  // namespace

ParsedOptions parseOptions(std::span<const std::string_view> arguments) {
  ParsedOptions parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Argument argument = split(arguments[i]);
    if (isFlag(argument.name)) {
      if (argument.attachedValue) return invalid(std::string(argument.name) + " takes no value");
      if (argument.name == "--help" || argument.name == "-h") {
        parsed.outcome = OptionsOutcome::ShowHelp;
        return parsed;
      }
      if (argument.name == "--version") {
        parsed.outcome = OptionsOutcome::ShowVersion;
        return parsed;
      }
      if (argument.name == "--quiet") parsed.options.terminal.quiet = true;
      if (argument.name == "--fit") parsed.options.printerOptions.fit = true;
      continue;
    }
    if (!takesValue(argument.name)) {
      if (arguments[i].starts_with("-")) {
        return invalid("unknown option '" + std::string(arguments[i]) + "'");
      }
      return invalid("the program takes no file names or other arguments, only options: '" +
                     std::string(arguments[i]) + "'");
    }
    std::string_view value;
    if (argument.attachedValue) {
      value = *argument.attachedValue;
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return invalid(std::string(argument.name) + " needs a value");
    }
    if (auto error = apply(argument.name, value, parsed.options)) return invalid(std::move(*error));
  }
  return parsed;
}

std::string usageText(std::string_view programName) {
  std::string usage = "Usage: " + std::string(programName) + " [OPTION]...\n";
  usage +=
      "Prints program listings on an Epson printer in compressed (132-column) mode.\n"
      "The options stand in for the PC's own set-up; the program asks for the file itself.\n"
      "\n"
      "  --video-mode N      the display mode found at start, 0 to 7 (default 3, or 1\n"
      "                      when the terminal is narrower than 80 columns)\n"
      "  --quiet             tones ring no terminal bell\n"
      "  --drive L=DIR       drive L: is the directory DIR (repeatable; C: is the\n"
      "                      working directory unless given otherwise)\n"
      "  --current-drive L   the current drive (default C)\n"
      "  --printer TARGET    where LPT1 prints (default LPT1.PRN): a file (appended to),\n"
      "                      a printer device, a pipe, none, lp[:QUEUE], pdf:DIR or\n"
      "                      lp+pdf[:QUEUE]\n"
      "  --paper letter|a4   the paper of rendered pages (default letter)\n"
      "  --fit               scale rendered pages to an office printer's printable area\n"
      "  --help              show this help and exit\n"
      "  --version           show the version and exit\n"
      "\n"
      "Standard input and output must be a terminal of at least 80 (or 40) columns and\n"
      "24 rows. Ctrl-C is the PC's Ctrl-Break; Ctrl-Z suspends the program.\n";
  return usage;
}

bool standardStreamsAreTerminals() {
  return ::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0;
}

}  // namespace tarvelin::host

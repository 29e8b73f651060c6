#include "host/options.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

#include "host/exit_status.h"
#include "host/printer/system_paper.h"
#include "host/stderr_text.h"

namespace tarvelin::host {

namespace {

// What an option does with its value (empty for an option that takes none): nothing when it
// was taken, otherwise why not, as the rest of a sentence that begins with the option's name.
using OptionSetter = std::optional<std::string> (*)(std::string_view value, ParsedOptions&);

// Where an option may be given, and with which targets it has an effect.
enum class OptionScope : std::uint8_t {
  Anywhere,
  CommandLineOnly,  // not in the config file: it asks for something other than a run
  PageTargets,      // only with a printer target that renders pages
};

struct OptionRow {
  std::string_view name;       // without the leading "--"
  char shortName;              // 0 for none
  std::string_view valueName;  // empty for an option that takes no value
  OptionSetter set;
  std::string_view help;  // '\n' starts a continuation line
  OptionScope scope = OptionScope::Anywhere;
};

// A value as the messages show it: in quotes, escaped, and cut when long.
std::string quoted(std::string_view value) {
  return "'" + escapedForTerminal(value, kShownValueLength) + "'";
}

constexpr std::array kOptions{
    OptionRow{"video-mode", 0, "N",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                if (value.size() != 1 || value[0] < '0' || value[0] > '7') {
                  return "takes a display mode from 0 to 7, not " + quoted(value);
                }
                parsed.options.terminal.videoMode = static_cast<std::uint8_t>(value[0] - '0');
                return std::nullopt;
              },
              "the display mode found at start, 0 to 7 (default 3,\n"
              "or 1 when the terminal is narrower than 80 columns)"},
    OptionRow{"quiet", 0, "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.options.terminal.quiet = true;
                return std::nullopt;
              },
              "tones ring no terminal bell"},
    OptionRow{"drive", 0, "L=DIR",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.options.drives.emplace_back(value);
                return std::nullopt;
              },
              "drive L: is the directory DIR (repeatable; C: is the\n"
              "working directory unless given otherwise)"},
    OptionRow{"current-drive", 0, "L",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.options.currentDrive = std::string(value);
                return std::nullopt;
              },
              "the current drive (default C)"},
    OptionRow{"line-ends", 0, "MODE",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                if (value == "dos") {
                  parsed.options.lineEnds = LineEnds::Dos;
                } else if (value == "unix") {
                  parsed.options.lineEnds = LineEnds::Unix;
                } else if (value == "auto") {
                  parsed.options.lineEnds = LineEnds::Auto;
                } else {
                  return "takes dos, unix or auto, not " + quoted(value);
                }
                return std::nullopt;
              },
              "dos, unix or auto: how text files end their lines\n"
              "(default auto: unix when a file's first 64 KiB hold\n"
              "an LF and no CR)"},
    OptionRow{"encoding", 0, "NAME",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                if (value == "auto") {
                  parsed.options.encoding = Encoding::Auto;
                } else if (value == "utf-8") {
                  parsed.options.encoding = Encoding::Utf8;
                } else if (value == "cp437") {
                  parsed.options.encoding = Encoding::Cp437;
                } else {
                  return "takes auto, utf-8 or cp437, not " + quoted(value);
                }
                return std::nullopt;
              },
              "auto, utf-8 or cp437: how text files are encoded\n"
              "(default auto: utf-8 when a file begins with a\n"
              "byte-order mark, or its first 64 KiB are UTF-8 with\n"
              "a character beyond ASCII)"},
    OptionRow{"printer", 0, "TARGET",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                if (value.empty()) return "needs a target";
                parsed.options.printer.target = std::string(value);
                return std::nullopt;
              },
              "where LPT1 prints (default LPT1.PRN): a file\n"
              "(appended to), a printer device, a pipe, none,\n"
              "lp[:QUEUE], pdf:DIR, lp+pdf[:QUEUE] or - (standard\n"
              "output)"},
    OptionRow{"paper", 0, "letter|a4",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                if (value == "letter") {
                  parsed.options.printer.pages.paper = pdf::Paper::Letter;
                } else if (value == "a4") {
                  parsed.options.printer.pages.paper = pdf::Paper::A4;
                } else {
                  return "takes letter or a4, not " + quoted(value);
                }
                parsed.options.printer.pages.paperChosen = true;
                return std::nullopt;
              },
              "the paper of rendered pages (default the system's\n"
              "paper)",
              OptionScope::PageTargets},
    OptionRow{"edge-to-edge", 0, "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.options.printer.pages.fit = false;
                return std::nullopt;
              },
              "render the continuous form at its exact size, edge to\n"
              "edge, instead of inside an office printer's printable\n"
              "area",
              OptionScope::PageTargets},
    // Kept for the command lines written when fitting the page had to be asked for.
    OptionRow{"fit", 0, "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.options.printer.pages.fit = true;
                return std::nullopt;
              },
              "lay rendered pages out inside the printable area (the\n"
              "default)",
              OptionScope::PageTargets},
    OptionRow{"no-screen", 0, "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.options.noScreen = true;
                return std::nullopt;
              },
              "list the FILEs without drawing the screen, even on a\n"
              "terminal"},
    OptionRow{"no-config", 0, "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.options.noConfig = true;
                return std::nullopt;
              },
              "do not read the config file", OptionScope::CommandLineOnly},
    OptionRow{"help", 'h', "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.outcome = OptionsOutcome::ShowHelp;
                return std::nullopt;
              },
              "show this help and exit", OptionScope::CommandLineOnly},
    OptionRow{"version", 0, "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.outcome = OptionsOutcome::ShowVersion;
                return std::nullopt;
              },
              "show the version and exit", OptionScope::CommandLineOnly},
};

// Where the help lines begin in the usage text, which fits 80 columns.
constexpr std::size_t kHelpColumn = 26;
constexpr std::size_t kUsageWidth = 80;
// Where the long name begins, after room for a short one ("  -h, ").
constexpr std::size_t kLongNameColumn = 6;

constexpr std::size_t synopsisLength(const OptionRow& row) {
  return kLongNameColumn + 2 + row.name.size() +
         (row.valueName.empty() ? 0 : 1 + row.valueName.size());
}

constexpr bool linesFit(std::string_view text, std::size_t width) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    if (end > width) return false;
    text.remove_prefix(end + 1);
  }
  return text.size() <= width;
}

static_assert(std::ranges::all_of(kOptions,
                                  [](const OptionRow& row) {
                                    return synopsisLength(row) + 2 <= kHelpColumn &&
                                           linesFit(row.help, kUsageWidth - kHelpColumn);
                                  }),
              "an option's name and value reach its help line, or its help is too wide");

// Where the meaning of an exit status begins.
constexpr std::size_t kStatusColumn = 10;

static_assert(std::ranges::all_of(kExitStatuses,
                                  [](const ExitStatusRow& row) {
                                    return row.shown.size() + 4 <= kStatusColumn &&
                                           linesFit(row.meaning, kUsageWidth - kStatusColumn);
                                  }),
              "an exit status reaches its meaning, or its meaning is too wide");

// getopt_long reports a long option by its row number from here on, above every character a
// short option can be.
constexpr int kFirstLongCode = 256;

const OptionRow* rowFor(int code) {
  if (code >= kFirstLongCode) return &kOptions[static_cast<std::size_t>(code - kFirstLongCode)];
  const auto found = std::ranges::find_if(kOptions, [code](const OptionRow& row) {
    return row.shortName != 0 && row.shortName == code;
  });
  return found == kOptions.end() ? nullptr : &*found;
}

std::string longName(const OptionRow& row) {
  return "--" + std::string(row.name);
}

// getopt_long says only that a long option was not taken; this tells an abbreviation of
// several options from a name that none begins with.
std::string unknownLongOption(std::string_view argument) {
  std::string_view given = argument;
  given.remove_prefix(std::min<std::size_t>(2, given.size()));
  given = given.substr(0, given.find('='));
  std::string candidates;
  for (const OptionRow& row : kOptions) {
    if (!row.name.starts_with(given)) continue;
    if (!candidates.empty()) candidates += ", ";
    candidates += longName(row);
  }
  if (candidates.empty()) return "unknown option " + quoted(argument);
  return "ambiguous option " + quoted(argument) + ": " + candidates;
}

ParsedOptions invalid(std::string error) {
  ParsedOptions parsed;
  parsed.outcome = OptionsOutcome::Invalid;
  parsed.error = std::move(error);
  return parsed;
}

// What holds when no option says otherwise: the paper is the system's.
ParsedOptions defaultOptions() {
  ParsedOptions parsed;
  parsed.options.printer.pages.paper = systemPaper();
  return parsed;
}

bool invalidInto(ParsedOptions& parsed, std::string error) {
  parsed = invalid(std::move(error));
  return false;
}

// What one parse is given: the command line, or one line of the config file.
enum class Source : std::uint8_t { CommandLine, ConfigLine };

// Parses `arguments` into `parsed`, on top of what it already holds; false with the reason in
// parsed.error when an argument is wrong.
bool parseInto(std::span<const std::string> arguments, Source source, ParsedOptions& parsed,
               std::vector<const OptionRow*>& given) {
  // getopt_long wants the C form of a command line, its name first.
  std::vector<std::string> texts{"tarvelin"};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());

  // '-' hands over each FILE in its place among the options, so they keep their order and
  // "--" still ends the options; ':' reports a missing value apart.
  std::string shortOptions = "-:";
  std::vector<std::string> names;
  names.reserve(kOptions.size());
  std::vector<option> longOptions;
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    const OptionRow& row = kOptions[i];
    const int hasValue = row.valueName.empty() ? no_argument : required_argument;
    if (row.shortName != 0) {
      shortOptions += row.shortName;
      if (hasValue == required_argument) shortOptions += ':';
    }
    names.emplace_back(row.name);
    longOptions.push_back(
        {names.back().c_str(), hasValue, nullptr, kFirstLongCode + static_cast<int>(i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  const auto fail = [&parsed](std::string error) {
    parsed.outcome = OptionsOutcome::Invalid;
    parsed.error = std::move(error);
    return false;
  };
  // 0 rather than 1 makes getopt_long forget an earlier parse that stopped halfway.
  optind = 0;
  opterr = 0;
  while (parsed.outcome == OptionsOutcome::Run) {
    const int code =
        getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    if (code == 1) {
      parsed.options.files.emplace_back(optarg);
      continue;
    }
    if (code == ':') return fail(longName(*rowFor(optopt)) + " needs a value");
    if (code == '?') {
      // optopt names the option that was given a value it takes none of, or is 0 for a long
      // name not taken, or is the short letter not taken.
      if (optopt >= kFirstLongCode) return fail(longName(*rowFor(optopt)) + " takes no value");
      if (optopt == 0) return fail(unknownLongOption(texts[static_cast<std::size_t>(optind - 1)]));
      return fail("unknown option " + quoted(std::string("-") + static_cast<char>(optopt)));
    }
    const OptionRow& row = *rowFor(code);
    if (source == Source::ConfigLine && row.scope == OptionScope::CommandLineOnly) {
      return fail(longName(row) + " is taken only on the command line");
    }
    if (auto error = row.set(optarg != nullptr ? optarg : "", parsed)) {
      return fail(longName(row) + " " + *error);
    }
    given.push_back(&row);
  }
  // After "--" everything left is a FILE.
  for (int i = optind; i < argc && parsed.outcome == OptionsOutcome::Run; ++i) {
    parsed.options.files.push_back(texts[static_cast<std::size_t>(i)]);
  }
  return true;
}

// One line of the config file as the argument it stands for: "--name" or "--name=value",
// where the line may give the value after a blank as well as after "=". Empty for a line
// with nothing to say.
std::string configArgument(std::string_view line) {
  constexpr std::string_view kBlanks = " \t\r";
  const std::size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos || line[first] == '#') return {};
  line = line.substr(first, line.find_last_not_of(kBlanks) + 1 - first);
  if (line.starts_with("--")) line.remove_prefix(2);
  const std::size_t nameEnd = std::min(line.find_first_of("= \t"), line.size());
  const auto trimmed = [&kBlanks](std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(kBlanks), text.size()));
  };
  std::string_view value = trimmed(line.substr(nameEnd));
  const bool hasValue = !value.empty();
  if (value.starts_with('=')) value = trimmed(value.substr(1));
  std::string argument = "--" + std::string(line.substr(0, nameEnd));
  if (hasValue) argument += "=" + std::string(value);
  return argument;
}

// The file's options are defaults: one that has no effect with the target chosen is kept
// for the runs where it has.
bool parseConfig(const ConfigFile& config, ParsedOptions& parsed) {
  std::vector<const OptionRow*> given;
  std::string_view text = config.text;
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string argument = configArgument(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (argument.empty()) continue;
    const std::string where =
        escapedForTerminal(config.name, kShownNameLength) + ":" + std::to_string(number) + ": ";
    if (argument == "--" || argument.starts_with("--=")) {
      return invalidInto(parsed, where + "a line gives an option, not " + quoted(argument));
    }
    if (!parseInto(std::span(&argument, 1), Source::ConfigLine, parsed, given)) {
      parsed.error = where + parsed.error;
      return false;
    }
  }
  return true;
}

// `first` and `text` beside it from `column` on, each further line of `text` indented to it.
void appendColumns(std::string& out, std::string first, std::size_t column, std::string_view text) {
  first.resize(column, ' ');
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    out += first + std::string(text.substr(0, end)) + "\n";
    first.assign(column, ' ');
    text.remove_prefix(end + 1);
  }
  out += first + std::string(text) + "\n";
}

}  // namespace

ParsedOptions parseOptions(std::span<const std::string_view> arguments,
                           const std::optional<ConfigFile>& config) {
  const std::vector<std::string> commandLine(arguments.begin(), arguments.end());
  std::vector<const OptionRow*> given;
  // The command line alone first: it says whether the file is read at all, and a bad option
  // there is reported before anything in the file.
  ParsedOptions parsed = defaultOptions();
  if (!parseInto(commandLine, Source::CommandLine, parsed, given)) return parsed;
  if (parsed.outcome != OptionsOutcome::Run) return parsed;
  if (config && !parsed.options.noConfig) {
    parsed = defaultOptions();
    given.clear();
    if (!parseConfig(*config, parsed)) return parsed;
    parseInto(commandLine, Source::CommandLine, parsed, given);
  }
  for (const OptionRow* row : given) {
    const std::string& target = parsed.options.printer.target;
    if (row->scope == OptionScope::PageTargets && !targetRendersPages(target)) {
      return invalid(longName(*row) + " has no effect with --printer " + quoted(target) +
                     ": only pdf:DIR and lp+pdf render pages");
    }
  }
  return parsed;
}

std::string usageText(std::string_view programName) {
  std::string usage = "Usage: " + std::string(programName) + " [OPTION]... [FILE]...\n";
  usage +=
      "Prints program listings on an Epson printer in compressed (132-column) mode.\n"
      "Each FILE is given at the prompt in turn, as if typed; without one, the program\n"
      "asks for the file itself. A FILE holding '/' is a path on the host, and\n"
      "the FILE - is standard input.\n"
      "\n";
  for (const OptionRow& row : kOptions) {
    std::string line = "  ";
    if (row.shortName != 0) line += std::string("-") + row.shortName + ",";
    line.resize(kLongNameColumn, ' ');
    line += longName(row);
    if (!row.valueName.empty()) line += " " + std::string(row.valueName);
    appendColumns(usage, std::move(line), kHelpColumn, row.help);
  }
  usage +=
      "\n"
      "Options are read first from $XDG_CONFIG_HOME/tarvelin/config (one long option a\n"
      "line; a regular file of at most 64 KiB), then from the command line.\n"
      "Without FILEs, standard input and output must be a terminal of at least 80\n"
      "(or 40) columns and 24 rows. With FILEs and no terminal (or with --no-screen)\n"
      "nothing is drawn.\n"
      "Ctrl-C is the PC's Ctrl-Break; Ctrl-Z suspends the program.\n"
      "\n"
      "Exit status:\n";
  for (const ExitStatusRow& row : kExitStatuses) {
    appendColumns(usage, "  " + std::string(row.shown), kStatusColumn, row.meaning);
  }
  return usage;
}

std::string versionText(std::string_view programName, std::string_view version) {
  return std::string(programName) + " " + std::string(version) +
         "\n"
         "Copyright (C) 2026 the Tarvelin developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

bool standardStreamsAreTerminals() {
  return ::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0;
}

}  // namespace tarvelin::host

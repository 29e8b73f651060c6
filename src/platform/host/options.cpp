/*
 * Turns the command line into ParsedOptions and writes the usage text, both from the one table
 * kOptions. parseOptions builds getopt_long's arrays from the rows, then hands each option's value
 * to its row's setter, which stores it or returns the end of an error sentence. A row's position
 * is the link: row i is reported as kFirstLongCode + i, and rowFor turns that back into the row.
 * getopt_long works through global variables, so two parses must not run at the same time.
 */
#include "platform/host/options.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace tarvelin::host {

namespace {

// What an option does with its value (empty for an option that takes none): nothing when it
// was taken, otherwise why not, as the rest of a sentence that begins with the option's name.
using OptionSetter = std::optional<std::string> (*)(std::string_view value, ParsedOptions&);

// An empty valueName does two jobs: it tells getopt_long that the option takes no value, and it
// leaves the value out of the usage line.
struct OptionRow {
  std::string_view name;       // without the leading "--"
  char shortName;              // 0 for none
  std::string_view valueName;  // empty for an option that takes no value
  OptionSetter set;
  std::string_view help;  // '\n' starts a continuation line
};

std::string quoted(std::string_view value) {
  return "'" + std::string(value) + "'";
}

// A new option needs only a row here. The order of the rows is the order of the usage text and of
// the candidates in an ambiguity message. The setters capture nothing, which is what lets them
// become plain function pointers.
constexpr std::array kOptions{
    OptionRow{"video-mode", 0, "N",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                // The size is tested first, so an empty value never reaches value[0]. Exactly one
                // digit is taken: "3" gives 3, while "03" is refused.
                if (value.size() != 1 || value[0] < '0' || value[0] > '7') {
                  return "takes a display mode from 0 to 7, not " + quoted(value);
                }
                parsed.options.terminal.videoMode = static_cast<std::uint8_t>(value[0] - '0');
                return std::nullopt;
              },
              "the display mode found at start, 0 to 7 (default 3, or 1\n"
              "when the terminal is narrower than 80 columns)"},
    OptionRow{"quiet", 0, "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.options.terminal.quiet = true;
                return std::nullopt;
              },
              "tones ring no terminal bell"},
    OptionRow{"drive", 0, "L=DIR",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                // Each use adds an entry, in the order given, and the L=DIR form is not checked
                // here. A repeated --video-mode, by contrast, keeps the last value.
                parsed.options.drives.emplace_back(value);
                return std::nullopt;
              },
              "drive L: is the directory DIR (repeatable; C: is the\n"
              "working directory unless given otherwise)"},
    OptionRow{"current-drive", 0, "L",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                // Stored as it was typed; whether it is a drive letter is not decided here.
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
    OptionRow{"printer", 0, "TARGET",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                // "--printer=" does give a value as far as getopt_long is concerned, an empty one,
                // so it has to be refused here.
                if (value.empty()) return "needs a target";
                parsed.options.printer = std::string(value);
                return std::nullopt;
              },
              "where LPT1 prints (default LPT1.PRN): a file (appended to),\n"
              "a printer device, a pipe, none, lp[:QUEUE], pdf:DIR or\n"
              "lp+pdf[:QUEUE]"},
    OptionRow{"paper", 0, "letter|a4",
              [](std::string_view value, ParsedOptions& parsed) -> std::optional<std::string> {
                if (value == "letter") {
                  parsed.options.printerOptions.paper = pdf::Paper::Letter;
                } else if (value == "a4") {
                  parsed.options.printerOptions.paper = pdf::Paper::A4;
                } else {
                  return "takes letter or a4, not " + quoted(value);
                }
                return std::nullopt;
              },
              "the paper of rendered pages (default letter)"},
    OptionRow{"fit", 0, "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.options.printerOptions.fit = true;
                return std::nullopt;
              },
              "scale rendered pages to an office printer's printable area"},
    OptionRow{"help", 'h', "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                // Any outcome but Run ends the loop in parseOptions, so what follows is not looked
                // at: "--help --bogus" shows the help, while "--bogus --help" is an error.
                parsed.outcome = OptionsOutcome::ShowHelp;
                return std::nullopt;
              },
              "show this help and exit"},
    OptionRow{"version", 0, "",
              [](std::string_view, ParsedOptions& parsed) -> std::optional<std::string> {
                parsed.outcome = OptionsOutcome::ShowVersion;
                return std::nullopt;
              },
              "show the version and exit"},
};

// Where the help lines begin in the usage text.
constexpr std::size_t kHelpColumn = 22;

// Counts two blanks of indent, the "--", the name and, for an option with a value, a blank and the
// value's name. "  --current-drive L" comes to 2 + 2 + 13 + 2 = 19. It must agree with how
// usageText builds the line.
constexpr std::size_t synopsisLength(const OptionRow& row) {
  return 2 + 2 + row.name.size() + (row.valueName.empty() ? 0 : 1 + row.valueName.size());
}

// usageText resizes each line to kHelpColumn, which would cut a longer one short. The 2 keeps at
// least two blanks before the help, so 20 is the longest that passes.
static_assert(std::ranges::all_of(kOptions,
                                  [](const OptionRow& row) {
                                    return synopsisLength(row) + 2 <= kHelpColumn;
                                  }),
              "an option's name and value reach its help line");

// getopt_long reports a long option by its row number from here on, above every character a
// short option can be.
constexpr int kFirstLongCode = 256;

// Code 256 is the first row, and 'h' finds the help row by its letter. The callers use the result
// without a null check, so they may pass only codes that came from the table.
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
  // For "--p=x" the '=' is at 3, which leaves the one letter "p"; both printer and paper begin
  // with it, so the option is ambiguous. Without an '=' the count is huge and substr stops at the
  // end of the argument.
  const std::string_view given = argument.substr(2, argument.find('=') - 2);
  std::string candidates;
  for (const OptionRow& row : kOptions) {
    if (!row.name.starts_with(given)) continue;
    candidates += (candidates.empty() ? "" : ", ") + longName(row);
  }
  if (candidates.empty()) return "unknown option " + quoted(argument);
  return "ambiguous option " + quoted(argument) + ": " + candidates;
}

ParsedOptions invalid(std::string error) {
  // Starts from fresh defaults, so options taken before the error do not reach the caller.
  ParsedOptions parsed;
  parsed.outcome = OptionsOutcome::Invalid;
  parsed.error = std::move(error);
  return parsed;
}

}  // namespace

ParsedOptions parseOptions(std::span<const std::string_view> arguments) {
  // getopt_long wants the C form of a command line, its name first.
  std::vector<std::string> texts{"tarvelin"};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken only once texts has its final size, as a growing vector would move the
  // strings away from under them. The null added next ends the list and is not counted in argc.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());

  // '+' stops at the first argument that is no option; ':' reports a missing value apart.
  std::string shortOptions = "+:";
  std::vector<std::string> names;
  // longOptions keeps pointers into these strings. Without the reserve, growth would move them and
  // leave those pointers dangling, short strings included, since they may hold their characters
  // inside the object.
  names.reserve(kOptions.size());
  std::vector<option> longOptions;
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    const OptionRow& row = kOptions[i];
    const int hasValue = row.valueName.empty() ? no_argument : required_argument;
    if (row.shortName != 0) {
      // With the present table this makes "+:h"; a short option that takes a value would be
      // followed by a ':'.
      shortOptions += row.shortName;
      if (hasValue == required_argument) shortOptions += ':';
    }
    names.emplace_back(row.name);
    longOptions.push_back(
        {names.back().c_str(), hasValue, nullptr, kFirstLongCode + static_cast<int>(i)});
  }
  // getopt_long finds the end of the list by this entry of zeros.
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // 0 rather than 1 makes getopt_long forget an earlier parse that stopped halfway.
  optind = 0;
  // Keeps getopt_long from printing messages of its own; the errors go back in ParsedOptions
  // instead.
  opterr = 0;
  ParsedOptions parsed;
  while (parsed.outcome == OptionsOutcome::Run) {
    const int code =
        getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    // "--drive" as the last argument ends here: optopt is 258, the third row, and the error reads
    // "--drive needs a value".
    if (code == ':') return invalid(longName(*rowFor(optopt)) + " needs a value");
    if (code == '?') {
      // optopt names the option that was given a value it takes none of, or is 0 for a long
      // name not taken, or is the short letter not taken.
      if (optopt >= kFirstLongCode) return invalid(longName(*rowFor(optopt)) + " takes no value");
      if (optopt == 0) {
        // getopt_long has already stepped past the argument it refused, hence the 1 taken off.
        // texts and argv share their indices, the program name being at 0 in both.
        return invalid(unknownLongOption(texts[static_cast<std::size_t>(optind - 1)]));
      }
      return invalid("unknown option " + quoted(std::string("-") + static_cast<char>(optopt)));
    }
    const OptionRow& row = *rowFor(code);
    // optarg is null for an option without a value, and a string_view must not be made from a null
    // pointer. The setter's text completes the sentence, as in "--video-mode takes a display mode
    // from 0 to 7, not '9'".
    if (auto error = row.set(optarg != nullptr ? optarg : "", parsed)) {
      return invalid(longName(row) + " " + *error);
    }
  }
  // Skipped once help or the version was asked for, so "--help x" still shows the help.
  if (parsed.outcome == OptionsOutcome::Run && optind < argc) {
    return invalid("the program takes no file names or other arguments, only options: " +
                   quoted(texts[static_cast<std::size_t>(optind)]));
  }
  return parsed;
}

std::string usageText(std::string_view programName) {
  std::string usage = "Usage: " + std::string(programName) + " [OPTION]...\n";
  usage +=
      "Prints program listings on an Epson printer in compressed (132-column) mode.\n"
      "The options stand in for the PC's own set-up; the program asks for the file itself.\n"
      "\n";
  for (const OptionRow& row : kOptions) {
    std::string line = "  " + longName(row);
    if (!row.valueName.empty()) line += " " + std::string(row.valueName);
    line.resize(kHelpColumn, ' ');
    std::string_view help = row.help;
    // Each pass writes one piece of the help that ends in '\n', then replaces the option's name by
    // 22 blanks so that the next piece lines up below the first. The last piece, or a help text
    // without any '\n', is written after the loop.
    for (std::size_t end = help.find('\n'); end != std::string_view::npos; end = help.find('\n')) {
      usage += line + std::string(help.substr(0, end)) + "\n";
      line.assign(kHelpColumn, ' ');
      help.remove_prefix(end + 1);
    }
    usage += line + std::string(help) + "\n";
  }
  usage +=
      "\n"
      "Standard input and output must be a terminal of at least 80 (or 40) columns and\n"
      "24 rows. Ctrl-C is the PC's Ctrl-Break; Ctrl-Z suspends the program.\n";
  return usage;
}

// Redirecting either stream makes this false; standard error is not asked about.
bool standardStreamsAreTerminals() {
  return ::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0;
}

}  // namespace tarvelin::host

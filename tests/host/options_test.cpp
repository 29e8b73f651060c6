/*
 * Runs argument lists, and the text of a configuration file, through parseOptions and checks the
 * ParsedOptions that comes back. The outcome decides what else is looked at: the option values
 * after Run, the error text after Invalid. Tables of cases feed the accepted forms, the rejected
 * ones and the choice of the configuration path. The usage text is then taken apart by paragraph
 * and column, and what it lists is compared in both directions with the man page and the README,
 * so an option added in one place only makes a test fail.
 */
#include "host/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "case_names.h"
#include "host/exit_status.h"
#include "host/printer/system_paper.h"

namespace tarvelin::host {
namespace {

// Taking the vector by value lets a test pass a braced list. The views in it do not own their
// text, so strings behind them must live until the call returns. No configuration file takes part
// here; parseWithConfig is for that.
ParsedOptions parse(std::vector<std::string_view> arguments) {
  return parseOptions(arguments);
}

// An option without a default stays an empty optional, which differs from one given a value. The
// expected paper is asked of systemPaper() instead of being written down, so the test holds
// whichever size that returns.
TEST(Options, NoneGivesTheDefaults) {
  const ParsedOptions parsed = parse({});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run);
  EXPECT_FALSE(parsed.options.terminal.videoMode.has_value());
  EXPECT_FALSE(parsed.options.terminal.quiet);
  EXPECT_TRUE(parsed.options.drives.empty());
  EXPECT_FALSE(parsed.options.currentDrive.has_value());
  EXPECT_EQ(parsed.options.printer.target, "LPT1.PRN");
  EXPECT_EQ(parsed.options.printer.pages.paper, systemPaper());
  EXPECT_TRUE(parsed.options.printer.pages.fit);
}

// The target has to be one that renders pages, here pdf:, because --paper and --edge-to-edge on
// the command line are rejected with other targets. Only the first equals sign of --drive=D=/srv
// separates name from value, so the drive is D=/srv.
TEST(Options, EachOptionWithItsValueSeparateOrAttached) {
  const ParsedOptions parsed =
      parse({"--video-mode", "7", "--quiet", "--drive", "A=/tmp/floppy", "--drive=D=/srv",
             "--current-drive=D", "--printer", "pdf:/tmp/pages", "--paper=a4", "--edge-to-edge"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_EQ(parsed.options.terminal.videoMode, std::optional<std::uint8_t>(7));
  EXPECT_TRUE(parsed.options.terminal.quiet);
  EXPECT_EQ(parsed.options.drives, (std::vector<std::string>{"A=/tmp/floppy", "D=/srv"}));
  EXPECT_EQ(parsed.options.currentDrive, std::optional<std::string>("D"));
  EXPECT_EQ(parsed.options.printer.target, "pdf:/tmp/pages");
  EXPECT_EQ(parsed.options.printer.pages.paper, pdf::Paper::A4);
  EXPECT_FALSE(parsed.options.printer.pages.fit);
}

TEST(Options, EveryVideoModeFromZeroToSeven) {
  for (char mode = '0'; mode <= '7'; ++mode) {
    // A named string, not a temporary, because the argument list only holds a view of it.
    const std::string value(1, mode);
    const ParsedOptions parsed = parse({"--video-mode", value});
    ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << value;
    EXPECT_EQ(parsed.options.terminal.videoMode, std::optional<std::uint8_t>(mode - '0'));
  }
}

// Covers the default, both ways to attach a value, and a later auto that undoes an earlier unix.
// The error must quote the refused word as well as list the accepted ones.
TEST(Options, LineEndsAutoUnlessGiven) {
  EXPECT_EQ(parse({}).options.lineEnds, host::LineEnds::Auto);
  EXPECT_EQ(parse({"--line-ends", "dos"}).options.lineEnds, host::LineEnds::Dos);
  EXPECT_EQ(parse({"--line-ends=unix"}).options.lineEnds, host::LineEnds::Unix);
  EXPECT_EQ(parse({"--line-ends", "unix", "--line-ends", "auto"}).options.lineEnds,
            host::LineEnds::Auto);
  const ParsedOptions bad = parse({"--line-ends", "mac"});
  EXPECT_EQ(bad.outcome, OptionsOutcome::Invalid);
  EXPECT_NE(bad.error.find("dos, unix or auto, not 'mac'"), std::string::npos) << bad.error;
}

// Declared ahead because the encoding test needs it before its definition beside the configuration
// tests.
ParsedOptions parseWithConfig(std::vector<std::string_view> arguments, std::string text);

TEST(Options, EncodingAutoUnlessGiven) {
  EXPECT_EQ(parse({}).options.encoding, host::Encoding::Auto);
  EXPECT_EQ(parse({"--encoding", "utf-8"}).options.encoding, host::Encoding::Utf8);
  EXPECT_EQ(parse({"--encoding=cp437"}).options.encoding, host::Encoding::Cp437);
  EXPECT_EQ(parse({"--encoding", "cp437", "--encoding", "auto"}).options.encoding,
            host::Encoding::Auto);
  // Names are matched exactly, so a missing hyphen or capitals are refused. The text searched for
  // stops at the opening quote so that it fits each of these values.
  for (const char* value : {"utf8", "UTF-8", "latin1", ""}) {
    const ParsedOptions bad = parse({"--encoding", value});
    EXPECT_EQ(bad.outcome, OptionsOutcome::Invalid) << value;
    EXPECT_NE(bad.error.find("auto, utf-8 or cp437, not '"), std::string::npos) << bad.error;
  }
  // The config file takes it as it takes every long option, and the command line still wins.
  EXPECT_EQ(parseWithConfig({}, "encoding cp437\n").options.encoding, host::Encoding::Cp437);
  EXPECT_EQ(parseWithConfig({"--encoding=utf-8"}, "encoding=cp437\n").options.encoding,
            host::Encoding::Utf8);
}

// An option that needs a value takes the next argument whatever it looks like, so this is a
// printer target and not an unknown option.
TEST(Options, AValueCanBeginLikeAnOption) {
  const ParsedOptions parsed = parse({"--printer", "--odd-file-name"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run);
  EXPECT_EQ(parsed.options.printer.target, "--odd-file-name");
}

// getopt_long's own forms: a unique beginning of a name stands for it, and "--" ends the
// options.
struct AcceptedCase {
  const char* name;
  std::vector<std::string_view> arguments;
  // An empty optional is an expectation too: the option must have stayed unset. Both fields are
  // compared in each case.
  std::optional<std::uint8_t> videoMode;
  std::optional<std::string> currentDrive;
};

// GoogleTest finds this operator through the type's namespace and prints a failing case by its
// name instead of by its raw bytes.
std::ostream& operator<<(std::ostream& out, const AcceptedCase& c) {
  return out << c.name;
}

class AcceptsOptions : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptsOptions, AsTheFullForm) {
  const ParsedOptions parsed = parse(GetParam().arguments);
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_EQ(parsed.options.terminal.videoMode, GetParam().videoMode);
  EXPECT_EQ(parsed.options.currentDrive, GetParam().currentDrive);
}

// A shortened name works while it fits one option only. "--no-s" needs its s, since "--no-" also
// begins --no-config, while "--vid" and "--cur" are already unique. A "--" with nothing after it
// changes no option and adds no error.
INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptsOptions,
    testing::Values(AcceptedCase{"Abbreviated", {"--vid", "5", "--cur=B"}, 5, "B"},
                    AcceptedCase{"AbbreviatedNoScreen", {"--no-s", "--vid=1"}, 1, std::nullopt},
                    AcceptedCase{"AbbreviatedAttached", {"--video=2"}, 2, std::nullopt},
                    AcceptedCase{"EndOfOptionsLast", {"--video-mode", "4", "--"}, 4, std::nullopt},
                    AcceptedCase{"EndOfOptionsAlone", {"--"}, std::nullopt, std::nullopt}),
    test_names::CaseName());

// The last value counts for the check between options as well: --paper would be refused with the
// first target, x, but passes because the target ends up as pdf:y.
TEST(Options, ALaterValueReplacesAnEarlierOne) {
  const ParsedOptions parsed =
      parse({"--paper", "a4", "--paper", "letter", "--printer", "x", "--printer", "pdf:y",
             "--video-mode", "1", "--video-mode", "6"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_EQ(parsed.options.printer.pages.paper, pdf::Paper::Letter);
  EXPECT_EQ(parsed.options.printer.target, "pdf:y");
  EXPECT_EQ(parsed.options.terminal.videoMode, std::optional<std::uint8_t>(6));
}

// Parsing stops at the first help or version option, so the unknown --bogus behind it is never
// reached. The reverse order is the UnknownBeforeHelp case below, where the error comes first.
TEST(Options, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(parse({"--help", "--bogus"}).outcome, OptionsOutcome::ShowHelp);
  EXPECT_EQ(parse({"-h"}).outcome, OptionsOutcome::ShowHelp);
  EXPECT_EQ(parse({"--quiet", "--version"}).outcome, OptionsOutcome::ShowVersion);
}

struct BadCase {
  const char* name;
  std::vector<std::string_view> arguments;
  // A part of the message, not the whole, so the wording around it can change without breaking the
  // case.
  std::string errorContains;
};

// Brackets show where each argument ends: {"--video-mode", "8"} prints as [--video-mode][8], which
// tells it apart from a single argument with a blank in it.
std::ostream& operator<<(std::ostream& out, const BadCase& c) {
  for (std::string_view argument : c.arguments) out << '[' << argument << ']';
  return out;
}

class RejectsOptions : public testing::TestWithParam<BadCase> {};

// Besides the expected part, the message must hold no line break, so that it can be shown as one
// line.
TEST_P(RejectsOptions, WithAOneLineReason) {
  const ParsedOptions parsed = parse(GetParam().arguments);
  EXPECT_EQ(parsed.outcome, OptionsOutcome::Invalid);
  EXPECT_NE(parsed.error.find(GetParam().errorContains), std::string::npos) << parsed.error;
  EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
}

// A mode must be exactly one digit, so "03" fails although 3 is in range. "--p" fits both
// --printer and --paper and is ambiguous, whereas "--pa" resolves to --paper and only its value
// a4x is refused. In the last three cases each option is valid by itself; the error comes from
// combining a page option with a target that takes raw bytes, and the default LPT1.PRN counts as
// such a target.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectsOptions,
    testing::Values(BadCase{"UnknownLongOption", {"--colour"}, "unknown option '--colour'"},
                    BadCase{"UnknownShortOption", {"-q"}, "unknown option '-q'"},
                    BadCase{
                        "VideoModeWithoutValue", {"--video-mode"}, "--video-mode needs a value"},
                    BadCase{"VideoModeOutOfRange", {"--video-mode", "8"}, "0 to 7, not '8'"},
                    BadCase{"VideoModeLeadingZero", {"--video-mode", "03"}, "not '03'"},
                    BadCase{"VideoModeEmpty", {"--video-mode="}, "not ''"},
                    BadCase{"UnknownPaper", {"--paper", "legal"}, "letter or a4, not 'legal'"},
                    BadCase{"PrinterEmpty", {"--printer="}, "--printer needs a target"},
                    BadCase{"QuietWithValue", {"--quiet=yes"}, "--quiet takes no value"},
                    BadCase{"DriveWithoutValue", {"--drive"}, "--drive needs a value"},
                    BadCase{"HelpWithValue", {"--help=x"}, "--help takes no value"},
                    BadCase{"UnknownBeforeHelp", {"--bogus", "--help"}, "'--bogus'"},
                    BadCase{"AmbiguousAbbreviation", {"--p", "x"}, "ambiguous option '--p'"},
                    BadCase{"AbbreviatedPaperBadValue", {"--pa=a4x"}, "letter or a4, not 'a4x'"},
                    BadCase{"EdgeToEdgeWithTheDefaultFile",
                            {"--quiet", "LISTING.TXT", "--edge-to-edge"},
                            "--edge-to-edge has no effect with --printer 'LPT1.PRN'"},
                    BadCase{"PaperWithADevice",
                            {"--paper=a4", "--printer", "/dev/usb/lp0"},
                            "--paper has no effect"},
                    BadCase{"EdgeToEdgeWithARawQueue",
                            {"--edge-to-edge", "--printer", "lp:office"},
                            "only pdf:DIR and lp+pdf"}),
    test_names::CaseName());

// Files may stand between options without ending them: --quiet and --printer still work after
// ONE.BAS. After "--" everything is a file, so "--three" is kept as a name, and the "--" itself is
// dropped.
TEST(Options, FilesKeepTheirOrderAmongTheOptions) {
  const ParsedOptions parsed =
      parse({"ONE.BAS", "--quiet", "dir/two.bas", "--printer", "none", "--", "--three", "-"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_EQ(parsed.options.files,
            (std::vector<std::string>{"ONE.BAS", "dir/two.bas", "--three", "-"}));
  EXPECT_TRUE(parsed.options.terminal.quiet);
  EXPECT_EQ(parsed.options.printer.target, "none");
}

// Both options set the same flag, so their order decides; the other way round the pages would not
// be fitted.
TEST(Options, FitStillUndoesAnEarlierEdgeToEdge) {
  const ParsedOptions parsed = parse({"--edge-to-edge", "--fit", "--printer", "pdf:/tmp/out"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_TRUE(parsed.options.printer.pages.fit);
}

// The counterpart of the refused combinations above: lp+pdf counts as a page target with or
// without a queue name after the colon.
TEST(Options, PageOptionsAreTakenWithTheTargetsThatRenderPages) {
  for (std::string_view target : {"pdf:/tmp/out", "lp+pdf", "lp+pdf:office"}) {
    const ParsedOptions parsed = parse({"--paper", "a4", "--edge-to-edge", "--printer", target});
    ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << target << ": " << parsed.error;
    EXPECT_EQ(parsed.options.printer.pages.paper, pdf::Paper::A4) << target;
    EXPECT_FALSE(parsed.options.printer.pages.fit) << target;
  }
}

// The part from the equals sign on is no part of the name, so "--p=x" is looked up as "--p". That
// --video-mode is absent shows the message lists the candidates and not simply all options.
TEST(Options, AnAmbiguousBeginningNamesTheOptionsItCouldBe) {
  const ParsedOptions parsed = parse({"--p=x"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Invalid);
  EXPECT_NE(parsed.error.find("--printer"), std::string::npos) << parsed.error;
  EXPECT_NE(parsed.error.find("--paper"), std::string::npos) << parsed.error;
  EXPECT_EQ(parsed.error.find("--video-mode"), std::string::npos) << parsed.error;
}

// getopt_long keeps its place between calls in static state. The first h of "-hh" ends the parse
// in the middle of an argument, so without a reset the next call could go on from the second h
// instead of starting with its own list. --quiet was not reached and must not show up later
// either.
TEST(Options, AParseStoppedHalfwayLeavesNothingForTheNext) {
  ASSERT_EQ(parse({"-hh", "--quiet"}).outcome, OptionsOutcome::ShowHelp);
  const ParsedOptions parsed = parse({"--edge-to-edge", "--printer=pdf:/tmp"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_FALSE(parsed.options.printer.pages.fit);
  EXPECT_FALSE(parsed.options.terminal.quiet);
}

// The blanks around each name belong to the search: they tie it to the name column, so a mention
// of --fit within another option's description does not count.
TEST(Options, UsageNamesEveryOptionWithItsValue) {
  const std::string usage = usageText("tarvelin");
  EXPECT_TRUE(usage.starts_with("Usage: tarvelin [OPTION]... [FILE]...\n"));
  for (const char* option :
       {"      --video-mode N  ", "      --quiet  ", "      --drive L=DIR  ",
        "      --current-drive L  ", "      --line-ends MODE  ", "      --encoding NAME  ",
        "      --printer TARGET  ", "      --paper letter|a4  ", "      --edge-to-edge  ",
        "      --fit  ", "      --no-screen  ", "      --no-config  ", "  -h, --help  ",
        "      --version  "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

// The usage text's paragraph whose first line begins with `start`, without its line ends.
std::vector<std::string> paragraphOf(const std::string& usage, std::string_view start) {
  std::vector<std::string> lines;
  std::istringstream in(usage);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // The first line that begins with the given text opens the paragraph, and the next empty line
    // closes it without being added. If no line matches, the result is empty, so callers have to
    // check what they got.
    if (!inside && line.starts_with(start)) inside = true;
    if (inside && line.empty()) break;
    if (inside) lines.push_back(line);
  }
  return lines;
}

// Where the text beside a name starts: after the first run of two blanks past the name, or,
// on a continuation line, at its first character.
std::size_t textColumn(std::string_view line, std::size_t nameColumn) {
  const std::size_t first = line.find_first_not_of(' ');
  // Deeper than the name column means there is no name on this line, only text carried on from
  // above.
  if (first > nameColumn) return first;
  // The search for two blanks starts at the name, so the indentation is not taken for the gap. In
  // "      --quiet  text" the name begins at 6, the gap at 13 and the text at 15. Single blanks,
  // as in "--drive L=DIR", do not end the name.
  return line.find_first_not_of(' ', line.find("  ", first));
}

// Each tuple gives the beginning of a paragraph, the column of its names and how many names it
// must hold: 14 option lines and 6 exit statuses.
TEST(Options, UsageTextLinesAllStartInOneColumnWithinEightyColumns) {
  const std::string usage = usageText("tarvelin");
  for (const auto& [start, nameColumn, count] :
       {std::tuple{std::string_view("      --video-mode"), std::size_t{6}, std::size_t{14}},
        std::tuple{std::string_view("  0  "), std::size_t{2}, std::size_t{6}}}) {
    const std::vector<std::string> lines = paragraphOf(usage, start);
    std::size_t names = 0;
    for (const std::string& line : lines) {
      EXPECT_EQ(textColumn(line, nameColumn), textColumn(lines.front(), nameColumn)) << line;
      // The comparison allows columns left of the name column because "-h, --help" starts at 2
      // while the other options start at 6. Continuation lines lie further right and are not
      // counted.
      if (line.find_first_not_of(' ') <= nameColumn) ++names;
    }
    // The count also catches a paragraph that was not found: with no lines the loop above would
    // pass without checking anything.
    EXPECT_EQ(names, count) << start;
  }
  std::istringstream in(usage);
  for (std::string line; std::getline(in, line);) EXPECT_LE(line.size(), 80U) << line;
}

TEST(Options, UsageGivesEveryExitStatus) {
  const std::vector<std::string> lines = paragraphOf(usageText("tarvelin"), "  0  ");
  std::vector<std::string> shown;
  for (const std::string& line : lines) {
    // Only lines with text at column 2 carry a status; the rest continue a description. In "
    // 128+N  text" the next blank is at 7, so 7 - 2 = 5 characters are taken, which gives "128+N".
    if (line.find_first_not_of(' ') == 2) shown.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "2", "3", "4", "128+N"}));
}

// The manuals name every option of the usage text and every exit status, and no option that
// the usage text does not have.
class Manuals : public testing::Test {
 protected:
  // A file that can't be opened gives an empty string and no error here. The section cut from it
  // is then empty too, and the tests assert against that before they look for names.
  static std::string readSource(const std::string& file) {
    std::ifstream in(std::string(TARVELIN_SOURCE_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The man page's text between ".SH NAME" and the next section, with its dashes and font
  // changes as they print.
  static std::string manSection(std::string_view name) {
    std::string page = readSource("docs/tarvelin.1");
    std::string plain;
    for (std::size_t i = 0; i < page.size(); ++i) {
      // Turns the escaped form into what a reader sees: "\fB\-\-quiet\fR" becomes "--quiet". A
      // font change is three characters long, two skipped in its branch and one by the loop. Other
      // escapes stay as they are.
      if (page.compare(i, 2, "\\-") == 0) {
        plain += '-';
        ++i;
      } else if (page.compare(i, 2, "\\f") == 0 && i + 2 < page.size()) {
        i += 2;
      } else {
        plain += page[i];
      }
    }
    return sectionBetween(plain, ".SH " + std::string(name) + "\n", "\n.SH ");
  }

  // The leading line break in the markers keeps deeper headings inside the section, since "\n### "
  // does not match "\n## ".
  static std::string readmeSection(std::string_view heading) {
    return sectionBetween(readSource("README.md"), "\n## " + std::string(heading) + "\n", "\n## ");
  }

  // The result includes the start marker and runs to the end of the text if no further section
  // follows. It is empty only when the start is not found. The search for the next heading begins
  // behind the start marker, which could otherwise match itself.
  static std::string sectionBetween(const std::string& text, const std::string& start,
                                    const std::string& next) {
    const std::size_t begin = text.find(start);
    if (begin == std::string::npos) return {};
    const std::size_t end = text.find(next, begin + start.size());
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  }

  // Whether `word` stands in `text` as a word of its own: not inside a longer option name
  // ("-h" in "--help", "--fit" in "--fits").
  static bool names(std::string_view text, std::string_view word) {
    // A plus sign joins a name as a hyphen does, as in "128+N" or "lp+pdf". The cast is needed
    // because isalnum is undefined for negative values, which bytes above 127 have where char is
    // signed.
    const auto partOfName = [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '+';
    };
    // A hit inside a longer word does not settle the answer, so the search goes on one character
    // later until a free-standing one turns up or the text ends.
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
      const bool startsAlone = at == 0 || !partOfName(text[at - 1]);
      const std::size_t after = at + word.size();
      const bool endsAlone = after == text.size() || !partOfName(text[after]);
      if (startsAlone && endsAlone) return true;
    }
    return false;
  }

  // Every "-x" and "--name" of the usage text's option lines.
  static std::vector<std::string> usageOptions() {
    std::vector<std::string> options;
    for (const std::string& line : paragraphOf(usageText("tarvelin"), "      --video-mode")) {
      // Keeps what stands before the description. Searching from column 6 skips the indentation of
      // both layouts: "  -h, --help  text" is cut to "  -h, --help". A continuation line has only
      // blanks there and gives no words.
      std::istringstream words(line.substr(0, line.find("  ", 6)));
      for (std::string word; words >> word;) {
        // "-h," loses its comma here, and value names such as N or L=DIR are dropped below because
        // they don't begin with a dash.
        if (word.ends_with(',')) word.pop_back();
        if (word.starts_with('-')) options.push_back(word);
      }
    }
    return options;
  }
};

TEST_F(Manuals, NameEveryOptionOfTheUsage) {
  const std::vector<std::string> options = usageOptions();
  // One more than the 14 option lines, since -h and --help share a line. It also guards the loop
  // below against an empty list.
  EXPECT_EQ(options.size(), 15U);
  const std::string man = manSection("OPTIONS");
  const std::string readme = readmeSection("Options");
  ASSERT_FALSE(man.empty());
  ASSERT_FALSE(readme.empty());
  for (const std::string& option : options) {
    EXPECT_TRUE(names(man, option)) << option << " is not in the man page's OPTIONS";
    EXPECT_TRUE(names(readme, option)) << option << " is not in the README's Options";
  }
}

TEST_F(Manuals, NameNoOptionTheUsageLacks) {
  const std::vector<std::string> options = usageOptions();
  // The man page gives each option as the tag of a paragraph, and the README as the first
  // cell of a row of its table.
  std::vector<std::string> documented;
  std::istringstream man(manSection("OPTIONS"));
  bool tagNext = false;
  for (std::string line; std::getline(man, line);) {
    // The line straight after .TP is the tag. It can name several options, so each word is looked
    // at.
    if (tagNext) {
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        word.erase(0, word.find_first_not_of("\""));
        // Cuts off quotes, commas and attached values, so "--paper=a4" counts as "--paper" and
        // "-h," as "-h". Words without a dash, such as a macro or a value name, are skipped below.
        word = word.substr(0, word.find_first_of("\", ="));
        if (word.starts_with('-') && word.size() > 1) documented.push_back(word);
      }
    }
    // Set anew at the end of each turn, so it holds for exactly one line after the macro.
    tagNext = line == ".TP";
  }
  std::istringstream readme(readmeSection("Options"));
  for (std::string line; std::getline(readme, line);) {
    if (!line.starts_with("| `-")) continue;
    // The first cell, from behind the opening bar to the blank before the next one, so options
    // mentioned in the description column are not collected.
    const std::string cell = line.substr(1, line.find(" |", 1));
    // Backticks are taken in pairs. Moving on to the closing one makes the next search find an
    // opening one, so "`-h`, `--help`" gives two entries, and "`--drive L=DIR`" is cut at its
    // blank to "--drive".
    for (std::size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at + 1)) {
      const std::size_t end = cell.find('`', at + 1);
      if (end == std::string::npos) break;
      const std::string code = cell.substr(at + 1, end - at - 1);
      documented.push_back(code.substr(0, code.find(' ')));
      at = end;
    }
  }
  // Each option should turn up at least once in each manual, so 15 options need 30 entries.
  // Without this, a change of layout that left nothing collected would let the loop below pass
  // unnoticed.
  EXPECT_GE(documented.size(), 2 * options.size());
  for (const std::string& option : documented) {
    EXPECT_NE(std::ranges::find(options, option), options.end())
        << option << " is documented but not an option";
  }
}

TEST_F(Manuals, GiveEveryExitStatus) {
  const std::string man = manSection("EXIT STATUS");
  const std::string readme = readmeSection("Exit status");
  ASSERT_FALSE(man.empty());
  ASSERT_FALSE(readme.empty());
  // The statuses come from the table itself, so a row added to kExitStatuses is looked for in both
  // manuals without a change here.
  for (const ExitStatusRow& row : kExitStatuses) {
    const std::string_view status = row.shown;
    EXPECT_TRUE(names(man, status)) << status << " is not in the man page's EXIT STATUS";
    EXPECT_TRUE(names(readme, status)) << status << " is not in the README's Exit status";
  }
}

// The text is handed over directly, so no such file has to exist. The path matters for the
// messages, which begin with it and the line number.
ParsedOptions parseWithConfig(std::vector<std::string_view> arguments, std::string text) {
  return parseOptions(arguments, ConfigFile{"/home/u/.config/tarvelin/config", std::move(text)});
}

// The dashes are optional, and a blank, a tab or an equals sign ends the name. After that the
// value is kept as it is: "drive D=/srv/listings" keeps its equals sign and "my pages" its blank.
// Outer blanks and the carriage return of "D\r\n" go, and the last line needs no line end.
TEST(OptionsConfig, LinesGiveLongOptionsInEachForm) {
  const ParsedOptions parsed = parseWithConfig({},
                                               "# defaults\n"
                                               "\n"
                                               "  quiet  \n"
                                               "--video-mode=1\n"
                                               "drive D=/srv/listings\n"
                                               "current-drive = D\r\n"
                                               "printer\tpdf:/tmp/my pages\n"
                                               "   # an indented comment\n"
                                               "paper a4");
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_TRUE(parsed.options.terminal.quiet);
  EXPECT_EQ(parsed.options.terminal.videoMode, std::optional<std::uint8_t>(1));
  EXPECT_EQ(parsed.options.drives, (std::vector<std::string>{"D=/srv/listings"}));
  EXPECT_EQ(parsed.options.currentDrive, std::optional<std::string>("D"));
  EXPECT_EQ(parsed.options.printer.target, "pdf:/tmp/my pages");
  EXPECT_EQ(parsed.options.printer.pages.paper, pdf::Paper::A4);
}

// The result is as if the file's lines stood before the arguments: a single value such as the
// printer is replaced, while lists grow.
TEST(OptionsConfig, TheCommandLineWins) {
  const ParsedOptions parsed =
      parseWithConfig({"--printer", "none", "--drive", "E=/tmp", "--video-mode", "7", "A.BAS"},
                      "printer lp\nvideo-mode 1\ndrive D=/srv\n");
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_EQ(parsed.options.printer.target, "none");
  EXPECT_EQ(parsed.options.terminal.videoMode, std::optional<std::uint8_t>(7));
  // The drives add up, the file's first, so a letter the command line gives again is its.
  EXPECT_EQ(parsed.options.drives, (std::vector<std::string>{"D=/srv", "E=/tmp"}));
  EXPECT_EQ(parsed.options.files, (std::vector<std::string>{"A.BAS"}));
}

// "bogus" would be an error if the text were parsed, so the Run outcome shows that the file was
// left out entirely and not merely overridden.
TEST(OptionsConfig, NoConfigLeavesTheFileOut) {
  const ParsedOptions parsed = parseWithConfig({"--no-config"}, "printer lp\nbogus\n");
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_EQ(parsed.options.printer.target, "LPT1.PRN");
}

// The target here is the default LPT1.PRN, with which the same options on the command line are
// refused. From the file they are stored and raise no error, so one file can serve runs with
// different targets.
TEST(OptionsConfig, APageOptionInTheFileIsADefaultForThePageTargets) {
  const ParsedOptions parsed = parseWithConfig({}, "paper a4\nedge-to-edge\n");
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_EQ(parsed.options.printer.pages.paper, pdf::Paper::A4);
}

struct BadConfigCase {
  const char* name;
  std::string text;
  std::string errorContains;
};

std::ostream& operator<<(std::ostream& out, const BadConfigCase& c) {
  return out << c.name;
}

class RejectsConfig : public testing::TestWithParam<BadConfigCase> {};

// The command line is valid on its own, so the error can only come from the configuration text.
TEST_P(RejectsConfig, NamingTheFileAndLine) {
  const ParsedOptions parsed = parseWithConfig({"--quiet"}, GetParam().text);
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Invalid);
  EXPECT_NE(parsed.error.find(GetParam().errorContains), std::string::npos) << parsed.error;
  EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RejectsConfig,
    testing::Values(
        BadConfigCase{"UnknownOption", "quiet\n\ncolour yes\n",
                      "/home/u/.config/tarvelin/config:3: unknown option '--colour=yes'"},
        BadConfigCase{"BadValue", "video-mode 9", "config:1: --video-mode takes a display mode"},
        BadConfigCase{"MissingValue", "# x\ndrive\n", "config:2: --drive needs a value"},
        BadConfigCase{"Help", "help", "config:1: --help is taken only on the command line"},
        BadConfigCase{"NoConfig", "no-config", "--no-config is taken only on the command line"},
        BadConfigCase{"AFileName", "quiet\n-- LISTING.BAS", "config:2: a line gives an option"}),
    [](const testing::TestParamInfo<BadConfigCase>& test) { return std::string(test.param.name); });

// Both sources are wrong here, and the message must be about the argument.
TEST(OptionsConfig, ABadCommandLineIsReportedBeforeTheFile) {
  const ParsedOptions parsed = parseWithConfig({"--bogus"}, "colour\n");
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Invalid);
  EXPECT_NE(parsed.error.find("'--bogus'"), std::string::npos) << parsed.error;
}

// A null pointer stands for a variable that is not set, as getenv returns it. An empty path
// expects that no file is looked for.
struct ConfigPathCase {
  const char* name;
  const char* xdgConfigHome;
  const char* home;
  std::optional<std::string> path;
};

std::ostream& operator<<(std::ostream& out, const ConfigPathCase& c) {
  return out << c.name;
}

class FindsConfigFile : public testing::TestWithParam<ConfigPathCase> {};

// Both variables are passed as arguments, so the cases run without changing the environment of the
// test process.
TEST_P(FindsConfigFile, FromTheEnvironment) {
  EXPECT_EQ(configFilePath(GetParam().xdgConfigHome, GetParam().home), GetParam().path);
}

// Only an absolute XDG directory is used; otherwise the path falls back to .config below the home
// directory. The two results differ in shape: "/x/conf" is followed by tarvelin/config directly,
// without .config.
INSTANTIATE_TEST_SUITE_P(Cases, FindsConfigFile,
                         testing::Values(ConfigPathCase{"XdgWins", "/x/conf", "/home/u",
                                                        "/x/conf/tarvelin/config"},
                                         ConfigPathCase{"HomeWithoutXdg", nullptr, "/home/u",
                                                        "/home/u/.config/tarvelin/config"},
                                         ConfigPathCase{"RelativeXdgIsIgnored", "conf", "/home/u",
                                                        "/home/u/.config/tarvelin/config"},
                                         ConfigPathCase{"EmptyXdgIsIgnored", "", "/home/u",
                                                        "/home/u/.config/tarvelin/config"},
                                         ConfigPathCase{"Neither", nullptr, nullptr, std::nullopt}),
                         [](const testing::TestParamInfo<ConfigPathCase>& test) {
                           return std::string(test.param.name);
                         });

TEST(Options, VersionCarriesCopyrightAndLicence) {
  const std::string version = versionText("tarvelin", "1.2.3");
  // The line break is part of the expected start, so nothing may follow the version number on the
  // first line.
  EXPECT_TRUE(version.starts_with("tarvelin 1.2.3\n")) << version;
  EXPECT_NE(version.find("Copyright (C) 2026 the Tarvelin developers\n"), std::string::npos);
  EXPECT_NE(version.find("MIT"), std::string::npos);
}

}  // namespace
}  // namespace tarvelin::host

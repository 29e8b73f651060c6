#include "platform/host/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvelin::host {
namespace {

ParsedOptions parse(std::vector<std::string_view> arguments) {
  return parseOptions(arguments);
}

TEST(Options, NoneGivesTheDefaults) {
  const ParsedOptions parsed = parse({});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run);
  EXPECT_FALSE(parsed.options.terminal.videoMode.has_value());
  EXPECT_FALSE(parsed.options.terminal.quiet);
  EXPECT_TRUE(parsed.options.drives.empty());
  EXPECT_FALSE(parsed.options.currentDrive.has_value());
  EXPECT_EQ(parsed.options.printer, "LPT1.PRN");
  EXPECT_EQ(parsed.options.printerOptions.paper, pdf::Paper::Letter);
  EXPECT_FALSE(parsed.options.printerOptions.fit);
}

TEST(Options, EachOptionWithItsValueSeparateOrAttached) {
  const ParsedOptions parsed =
      parse({"--video-mode", "7", "--quiet", "--drive", "A=/tmp/floppy", "--drive=D=/srv",
             "--current-drive=D", "--printer", "none", "--paper=a4", "--fit"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_EQ(parsed.options.terminal.videoMode, std::optional<std::uint8_t>(7));
  EXPECT_TRUE(parsed.options.terminal.quiet);
  EXPECT_EQ(parsed.options.drives, (std::vector<std::string>{"A=/tmp/floppy", "D=/srv"}));
  EXPECT_EQ(parsed.options.currentDrive, std::optional<std::string>("D"));
  EXPECT_EQ(parsed.options.printer, "none");
  EXPECT_EQ(parsed.options.printerOptions.paper, pdf::Paper::A4);
  EXPECT_TRUE(parsed.options.printerOptions.fit);
}

TEST(Options, EveryVideoModeFromZeroToSeven) {
  for (char mode = '0'; mode <= '7'; ++mode) {
    const std::string value(1, mode);
    const ParsedOptions parsed = parse({"--video-mode", value});
    ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << value;
    EXPECT_EQ(parsed.options.terminal.videoMode, std::optional<std::uint8_t>(mode - '0'));
  }
}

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

TEST(Options, AValueCanBeginLikeAnOption) {
  const ParsedOptions parsed = parse({"--printer", "--odd-file-name"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run);
  EXPECT_EQ(parsed.options.printer, "--odd-file-name");
}

// getopt_long's own forms: a unique beginning of a name stands for it, and "--" ends the
// options.
struct AcceptedCase {
  const char* name;
  std::vector<std::string_view> arguments;
  std::optional<std::uint8_t> videoMode;
  std::optional<std::string> currentDrive;
};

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

INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptsOptions,
    testing::Values(AcceptedCase{"Abbreviated", {"--vid", "5", "--cur=B"}, 5, "B"},
                    AcceptedCase{"AbbreviatedAttached", {"--video=2"}, 2, std::nullopt},
                    AcceptedCase{"EndOfOptionsLast", {"--video-mode", "4", "--"}, 4, std::nullopt},
                    AcceptedCase{"EndOfOptionsAlone", {"--"}, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<AcceptedCase>& test) { return std::string(test.param.name); });

TEST(Options, ALaterValueReplacesAnEarlierOne) {
  const ParsedOptions parsed = parse({"--paper", "a4", "--paper", "letter", "--printer", "x",
                                      "--printer", "y", "--video-mode", "1", "--video-mode", "6"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_EQ(parsed.options.printerOptions.paper, pdf::Paper::Letter);
  EXPECT_EQ(parsed.options.printer, "y");
  EXPECT_EQ(parsed.options.terminal.videoMode, std::optional<std::uint8_t>(6));
}

TEST(Options, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(parse({"--help", "--bogus"}).outcome, OptionsOutcome::ShowHelp);
  EXPECT_EQ(parse({"-h"}).outcome, OptionsOutcome::ShowHelp);
  EXPECT_EQ(parse({"--quiet", "--version"}).outcome, OptionsOutcome::ShowVersion);
}

struct BadCase {
  std::vector<std::string_view> arguments;
  std::string errorContains;
};

std::ostream& operator<<(std::ostream& out, const BadCase& c) {
  for (std::string_view argument : c.arguments) out << '[' << argument << ']';
  return out;
}

class RejectsOptions : public testing::TestWithParam<BadCase> {};

TEST_P(RejectsOptions, WithAOneLineReason) {
  const ParsedOptions parsed = parse(GetParam().arguments);
  EXPECT_EQ(parsed.outcome, OptionsOutcome::Invalid);
  EXPECT_NE(parsed.error.find(GetParam().errorContains), std::string::npos) << parsed.error;
  EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, RejectsOptions,
                         testing::Values(BadCase{{"--colour"}, "unknown option '--colour'"},
                                         BadCase{{"-q"}, "unknown option '-q'"},
                                         BadCase{{"LISTING.TXT"}, "'LISTING.TXT'"},
                                         BadCase{{"--video-mode"}, "--video-mode needs a value"},
                                         BadCase{{"--video-mode", "8"}, "0 to 7, not '8'"},
                                         BadCase{{"--video-mode", "03"}, "not '03'"},
                                         BadCase{{"--video-mode="}, "not ''"},
                                         BadCase{{"--paper", "legal"}, "letter or a4, not 'legal'"},
                                         BadCase{{"--printer="}, "--printer needs a target"},
                                         BadCase{{"--quiet=yes"}, "--quiet takes no value"},
                                         BadCase{{"--drive"}, "--drive needs a value"},
                                         BadCase{{"--help=x"}, "--help takes no value"},
                                         BadCase{{"--bogus", "--help"}, "'--bogus'"},
                                         BadCase{{"--p", "x"}, "ambiguous option '--p'"},
                                         BadCase{{"--pa=a4x"}, "letter or a4, not 'a4x'"},
                                         BadCase{{"--", "--quiet"}, "only options: '--quiet'"},
                                         BadCase{{"--quiet", "LISTING.TXT", "--fit"},
                                                 "'LISTING.TXT'"}));

TEST(Options, AnAmbiguousBeginningNamesTheOptionsItCouldBe) {
  const ParsedOptions parsed = parse({"--p=x"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Invalid);
  EXPECT_NE(parsed.error.find("--printer"), std::string::npos) << parsed.error;
  EXPECT_NE(parsed.error.find("--paper"), std::string::npos) << parsed.error;
  EXPECT_EQ(parsed.error.find("--video-mode"), std::string::npos) << parsed.error;
}

TEST(Options, AParseStoppedHalfwayLeavesNothingForTheNext) {
  ASSERT_EQ(parse({"-hh", "--quiet"}).outcome, OptionsOutcome::ShowHelp);
  const ParsedOptions parsed = parse({"--fit"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run) << parsed.error;
  EXPECT_TRUE(parsed.options.printerOptions.fit);
  EXPECT_FALSE(parsed.options.terminal.quiet);
}

TEST(Options, UsageNamesEveryOptionWithItsValue) {
  const std::string usage = usageText("tarvelin");
  EXPECT_TRUE(usage.starts_with("Usage: tarvelin "));
  for (const char* option : {"  --video-mode N  ", "  --quiet  ", "  --drive L=DIR  ",
                             "  --current-drive L  ", "  --printer TARGET  ",
                             "  --paper letter|a4  ", "  --fit  ", "  --help  ", "  --version  "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(Options, UsageHelpLinesAllStartInOneColumn) {
  const std::string usage = usageText("tarvelin");
  std::size_t helpColumn = 0;
  std::size_t optionLines = 0;
  for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
    end = usage.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the usage ends with a line end";
    const std::string_view line(usage.data() + start, end - start);
    if (!line.starts_with("  ")) continue;
    const std::size_t column =
        line.find_first_not_of(' ', line.starts_with("  --") ? line.find("  ", 2) : 0);
    if (helpColumn == 0) helpColumn = column;
    EXPECT_EQ(column, helpColumn) << line;
    ++optionLines;
  }
  EXPECT_GE(optionLines, 9U);
}

}  // namespace
}  // namespace tarvelin::host

#include "platform/host/options.h"

#include <gtest/gtest.h>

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

TEST(Options, AValueCanBeginLikeAnOption) {
  const ParsedOptions parsed = parse({"--printer", "--odd-file-name"});
  ASSERT_EQ(parsed.outcome, OptionsOutcome::Run);
  EXPECT_EQ(parsed.options.printer, "--odd-file-name");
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
                                         BadCase{{"--drive"}, "--drive needs a value"}));

TEST(Options, UsageNamesEveryOption) {
  const std::string usage = usageText("tarvelin");
  EXPECT_TRUE(usage.starts_with("Usage: tarvelin "));
  for (const char* option : {"--video-mode", "--quiet", "--drive", "--current-drive", "--printer",
                             "--paper", "--fit", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace tarvelin::host

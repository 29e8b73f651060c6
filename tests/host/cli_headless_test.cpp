// The program run from a script: FILE arguments listed without a terminal, the exit status,
// the failed names on standard error, the config file and the command line over it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "host/unique_fd.h"
#include "temp_dir.h"

namespace tarvelin::hosttest {
namespace {

// A listing without a line end after its last line, so that each line gives exactly one
// printed line.
constexpr std::string_view kFirst = "10 PRINT \"ONE\"\r20 END";
constexpr std::string_view kSecond = "100 REM TWO";

// What the printer gets for a listing: compressed mode, each line with CR LF, a form feed.
std::string printed(std::initializer_list<std::string_view> lines) {
  // This spells out the expected bytes independently of the program: printed({"100 REM TWO"}) is
  // 0x0F, the 11 characters, CR LF and 0x0C, 15 bytes in all. An open that fails gives only the
  // first of these.
  std::string bytes = "\x0f";
  for (std::string_view line : lines) bytes += std::string(line) + "\r\n";
  return bytes + "\x0c";
}

const std::string kFirstPrinted = printed({"10 PRINT \"ONE\"", "20 END"});
const std::string kSecondPrinted = printed({"100 REM TWO"});

// Each test has a directory of its own with the two listings in it, and runs the program there, so
// relative names and the default LPT1.PRN stay apart from other tests.
class Headless : public testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir / "ONE.BAS", kFirst);
    writeFile(dir / "TWO.BAS", kSecond);
  }
  std::string printerBytes(std::string_view file = "out.prn") { return readWhole(dir / file); }

  TempDir dir;
};

// The file is stored as TWO.BAS but asked for as two.bas, so the name must be found regardless of
// case. Both listings go into one output, in the order of the arguments.
TEST_F(Headless, TwoFilesGiveBothListingsAndExitZero) {
  const CliResult result = runCli(dir.path(), {"--printer", "out.prn", "ONE.BAS", "two.bas"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(printerBytes(), kFirstPrinted + kSecondPrinted);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
}

TEST_F(Headless, AMissingFileExitsOneWithItsLineWhileTheOthersPrint) {
  const CliResult result =
      runCli(dir.path(), {"--printer", "out.prn", "ONE.BAS", "NOPE.BAS", "TWO.BAS", "B:X.BAS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "tarvelin: NOPE.BAS: error 53: File not found\n"
            "tarvelin: B:X.BAS: error 71: Disk not Ready (no such directory)\n");
  // A failed open comes after the compressed-mode byte, which stays sent.
  EXPECT_EQ(printerBytes(), kFirstPrinted + "\x0f" + kSecondPrinted + "\x0f");
}

// The Quick start's sample goes, by default, to LPT1.PRN in the working directory.
TEST_F(Headless, TheSampleListingPrintsToLpt1ByDefault) {
  const std::string sample = std::string(TARVELIN_SOURCE_DIR) + "/examples/HELLO.BAS";
  const CliResult result = runCli(dir.path(), {sample});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string printed = printerBytes("LPT1.PRN");
  EXPECT_TRUE(printed.starts_with("\x0f")) << printed;
  // Only the start and these three lines are looked for, so the sample may hold other lines as
  // well.
  for (const char* line :
       {"10 REM A first listing\r\n", "20 PRINT \"HELLO, WORLD\"\r\n", "30 END\r\n"}) {
    EXPECT_NE(printed.find(line), std::string::npos) << line;
  }
}

// ONE.BAS after a path shows that plain names are again looked up in the working directory. The
// two failures differ: src exists but holds no ONE.BAS, which is error 53, while nowhere does not
// exist, which is error 71. Each leaves one 0x0F at the end of the output.
TEST_F(Headless, APathListsFromItsDirectoryAndTheDrivesComeBackAfterIt) {
  std::filesystem::create_directories(dir / "src" / "basic");
  writeFile(dir / "src" / "basic" / "Deep.bas", kSecond);
  const std::string absolute = (dir / "src" / "basic" / "Deep.bas").string();
  const CliResult result = runCli(dir.path(), {"--printer=out.prn", "src/basic/Deep.bas", "ONE.BAS",
                                               absolute, "src/ONE.BAS", "nowhere/ONE.BAS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "tarvelin: src/ONE.BAS: error 53: File not found\n"
            "tarvelin: nowhere/ONE.BAS: error 71: Disk not Ready (no such directory)\n");
  EXPECT_EQ(printerBytes(), kSecondPrinted + kFirstPrinted + kSecondPrinted + "\x0f\x0f");
}

// With descriptor 2 closed at start, whatever the program opened first would take it, and
// with it everything written to standard error: the progress line when it is a terminal, the
// failed name's line at the end. The target gets the listings and nothing else.
struct ClosedStderrCase {
  const char* name;
  // The two capture file cases use the default LPT1.PRN, which the program has to create in one
  // and finds already there in the other. The third names a pseudoterminal with --printer.
  enum class Target { MissingCaptureFile, CaptureFile, TerminalDevice } target;
};

std::ostream& operator<<(std::ostream& out, const ClosedStderrCase& c) {
  return out << c.name;
}

class ClosedStandardError : public Headless,
                            public testing::WithParamInterface<ClosedStderrCase> {};

TEST_P(ClosedStandardError, TheTargetGetsTheListingsAndNothingElse) {
  using Target = ClosedStderrCase::Target;
  std::vector<std::string> arguments;
  // Both ends stay open until the test is over, so what the program wrote can still be read from
  // the controller after it has exited. They are handed over only once openpty has succeeded.
  host::UniqueFd controller;
  host::UniqueFd terminal;
  if (GetParam().target == Target::TerminalDevice) {
    int controllerFd = -1;
    int terminalFd = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&controllerFd, &terminalFd, name, nullptr, nullptr), 0);
    controller.reset(controllerFd);
    terminal.reset(terminalFd);
    ::fcntl(controller.get(), F_SETFL, O_NONBLOCK);
    arguments = {"--printer", name};
  } else if (GetParam().target == Target::CaptureFile) {
    writeFile(dir / "LPT1.PRN", "");
  }
  // NOPE.BAS stands between two good files so that the program has an error line to write, which
  // could end up in the target if that had taken descriptor 2.
  for (const char* file : {"ONE.BAS", "NOPE.BAS", "TWO.BAS"}) arguments.push_back(file);

  CliStreams streams;
  streams.stderrClosed = true;
  const CliResult result = runCli(dir.path(), arguments, streams);
  EXPECT_EQ(result.status, 1);
  std::string printed;
  if (controller.valid()) {
    char chunk[4096];
    // The terminal end is still open here, so a blocking read would wait forever once the output
    // is drained. With O_NONBLOCK set, read returns -1 instead and the loop ends.
    for (ssize_t n; (n = ::read(controller.get(), chunk, sizeof chunk)) > 0;) {
      printed.append(chunk, static_cast<std::size_t>(n));
    }
  } else {
    printed = printerBytes("LPT1.PRN");
  }
  // The same bytes are expected from the terminal as from a file, so its output processing must
  // not turn CR LF into anything else.
  EXPECT_EQ(printed, kFirstPrinted + "\x0f" + kSecondPrinted);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ClosedStandardError,
    testing::Values(ClosedStderrCase{"MissingCaptureFile",
                                     ClosedStderrCase::Target::MissingCaptureFile},
                    ClosedStderrCase{"CaptureFile", ClosedStderrCase::Target::CaptureFile},
                    ClosedStderrCase{"TerminalDevice", ClosedStderrCase::Target::TerminalDevice}),
    [](const testing::TestParamInfo<ClosedStderrCase>& test) {
      return std::string(test.param.name);
    });

// Cut at the comma, the name would be A, which does not exist here, and the run would end with
// status 1.
TEST_F(Headless, ANameWithACommaIsGivenWhole) {
  writeFile(dir / "A,B", kSecond);
  const CliResult result = runCli(dir.path(), {"--printer", "out.prn", "./A,B"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(printerBytes(), kSecondPrinted);
}

// With nothing to list, the program needs a terminal. The absent out.prn shows that it gives up
// before it opens the printer target.
TEST_F(Headless, WithoutFilesAndWithoutATerminalItExitsTwo) {
  const CliResult result = runCli(dir.path(), {"--printer", "out.prn"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("must be a terminal"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out.prn"));
}

// The three runs share one directory and build on each other: the config alone, an option over the
// config, then no config. Lines in the file are option names without the dashes, followed by the
// value.
TEST_F(Headless, TheConfigFileGivesDefaultsAndTheCommandLineWins) {
  std::filesystem::create_directories(dir / ".config" / "tarvelin");
  writeFile(dir / ".config" / "tarvelin" / "config",
            "# where the listings go\nprinter config.prn\ndrive D=" + (dir / "d").string() + "\n");
  std::filesystem::create_directories(dir / "d");
  writeFile(dir / "d" / "DEE.BAS", kSecond);

  CliResult result = runCli(dir.path(), {"D:DEE.BAS"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(printerBytes("config.prn"), kSecondPrinted);

  result = runCli(dir.path(), {"--printer", "line.prn", "ONE.BAS"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(printerBytes("line.prn"), kFirstPrinted);
  // Still the one listing from the first run, so the command line replaced the configured target
  // and did not add a second one.
  EXPECT_EQ(printerBytes("config.prn"), kSecondPrinted);

  result = runCli(dir.path(), {"--no-config", "D:DEE.BAS"});
  EXPECT_EQ(result.status, 1);
  // Error 53 and not 71: without the config, D: still leads to a directory, only not to the one
  // that holds DEE.BAS. The output is back at the default LPT1.PRN.
  EXPECT_EQ(result.err, "tarvelin: D:DEE.BAS: error 53: File not found\n");
  EXPECT_EQ(printerBytes("LPT1.PRN"), "\x0f");
}

// The first line is valid and names a target, yet config.prn must not appear, so the whole file is
// checked before the target is opened. The message gives the number of the bad line and shows it
// in the form of a long option.
TEST_F(Headless, ABadLineInTheConfigFileStopsBeforeAnything) {
  std::filesystem::create_directories(dir / ".config" / "tarvelin");
  writeFile(dir / ".config" / "tarvelin" / "config", "printer config.prn\ncolour blue\n");
  const CliResult result = runCli(dir.path(), {"ONE.BAS"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "tarvelin: " + (dir / ".config/tarvelin/config").string() +
                            ":2: unknown option '--colour=blue'\n"
                            "Try 'tarvelin --help' for more information.\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "config.prn"));
}

struct CommandLineError {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;  // the first line, after "tarvelin: "
};

// Lets GoogleTest print a failing case by its name and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const CommandLineError& c) {
  return out << c.name;
}

class CommandLineErrors : public testing::TestWithParam<CommandLineError> {};

// Each is one line and the hint, with status 2, before the missing terminal is looked at and
// before any printer target is opened.
TEST_P(CommandLineErrors, GiveOneLineAndTheHint) {
  // The directory is empty, so even A.BAS is missing; the expected messages show that the options
  // are judged before any file is looked for.
  TempDir dir;
  const CliResult result = runCli(dir.path(), GetParam().arguments);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "tarvelin: " + GetParam().message + "\nTry 'tarvelin --help' for more information.\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "LPT1.PRN"));
}

// "--p" begins both --printer and --paper, so it is refused with both names. The --paper case
// gives no target, so its message quotes the default LPT1.PRN. The --edge-to-edge case has neither
// a file nor a terminal, and still the option is what gets reported. "listings/" does not exist in
// the empty directory, so its final slash alone marks it as a directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrors,
    testing::Values(
        CommandLineError{"UnknownOption", {"--colour"}, "unknown option '--colour'"},
        CommandLineError{"UnknownShort", {"-x", "A.BAS"}, "unknown option '-x'"},
        CommandLineError{"MissingValue", {"A.BAS", "--printer"}, "--printer needs a value"},
        CommandLineError{"Ambiguous", {"--p", "x"}, "ambiguous option '--p': --printer, --paper"},
        CommandLineError{"BadDriveWithoutTerminal",
                         {"--drive", "Q"},
                         "\"Q\" is not L=DIR (a drive letter, '=' and a directory)"},
        CommandLineError{"PaperWithAFileTarget",
                         {"--paper", "a4", "A.BAS"},
                         "--paper has no effect with --printer 'LPT1.PRN': only pdf:DIR and "
                         "lp+pdf render pages"},
        CommandLineError{
            "EdgeToEdgeWithADevice",
            {"--printer", "/dev/null", "--edge-to-edge"},
            "--edge-to-edge has no effect with --printer '/dev/null': only pdf:DIR and "
            "lp+pdf render pages"},
        CommandLineError{
            "AFileThatIsADirectory", {"listings/"}, "'listings/' names a directory, not a file"}),
    [](const testing::TestParamInfo<CommandLineError>& test) {
      return std::string(test.param.name);
    });

TEST(CliOutput, HelpAndVersionGoToStandardOutput) {
  TempDir dir;
  CliResult result = runCli(dir.path(), {"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out.starts_with("Usage: tarvelin [OPTION]... [FILE]...\n")) << result.out;
  // A long option may be shortened as long as only one fits: "--vers" can only be --version.
  result = runCli(dir.path(), {"--vers"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("Copyright (C) 2026 the Tarvelin developers\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("MIT"), std::string::npos) << result.out;
}

// Standard output closed is opened on /dev/null at start, where a write would seem to succeed.
TEST(CliOutput, HelpOrVersionThatCannotBeWrittenExitsTwo) {
  TempDir dir;
  for (const char* option : {"--help", "--version", "-h"}) {
    // On Linux, writes to /dev/full fail with ENOSPC, so the text is lost although the file opened
    // normally. The program has to notice that and must not exit with 0.
    CliResult result = runCli(dir.path(), {option}, {.stdoutPath = "/dev/full"});
    EXPECT_EQ(result.status, 2) << option;
    EXPECT_EQ(result.err, "tarvelin: write error: No space left on device\n") << option;
    result = runCli(dir.path(), {option}, {.stdoutClosed = true});
    EXPECT_EQ(result.status, 2) << option;
    EXPECT_EQ(result.err, "tarvelin: write error: Bad file descriptor\n") << option;
  }
}

}  // namespace
}  // namespace tarvelin::hosttest

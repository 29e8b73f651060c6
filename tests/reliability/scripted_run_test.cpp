// The real program run from a script with hostile files and names: a file whose line numbers
// draw an error line of their own, FILEs holding the bytes of editing keys, an empty FILE,
// control bytes meant for the terminal that shows standard error, and a name that is not
// UTF-8 for the PDF target. None of them changes the exit status, ends the run or reaches the
// terminal raw, and every FILE after them gets its own listing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host/cli_run.h"
#include "host/temp_dir.h"
#include "host/unique_fd.h"

namespace tarvelin::reliability {
namespace {

namespace fs = std::filesystem;
using hosttest::CliResult;
using hosttest::CliStreams;
using hosttest::readWhole;
using hosttest::runCli;
using hosttest::TempDir;
using hosttest::writeFile;

constexpr int kBreakStatus = 3;
constexpr std::string_view kTwo = "100 REM TWO";

// What the printer gets for a listing of `lines`, each ended by CR in the file and each
// printing on one paper line.
std::string printed(const std::vector<std::string>& lines) {
  std::string bytes = "\x0f";
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes + "\x0c";
}

std::string fileOf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r";
  return bytes + "\x1a";
}

class ScriptedRun : public ::testing::Test {
 protected:
  void SetUp() override { writeFile(dir / "TWO.BAS", fileOf({std::string(kTwo)})); }
  CliResult run(std::vector<std::string> files) {
    std::vector<std::string> arguments{"--printer", "out.prn"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    return runCli(dir.path(), arguments);
  }
  std::string printerBytes() { return readWhole(dir / "out.prn"); }

  TempDir dir;
};

// Fifteen cursor-left bytes take the cursor back over "Printing line #"; a tab stands where
// the blank would end the line's number too soon.
std::string drawsOverTheStatusRow(std::string_view shown) {
  return std::string(15, '\x1d') + std::string(shown) + " REM";
}

TEST_F(ScriptedRun, LineNumbersThatDrawAnErrorLineChangeNothing) {
  const std::vector<std::string> huge{
      "10 REM", drawsOverTheStatusRow("Error\t99999999999999999999"), "30 END"};
  const std::vector<std::string> common{
      "10 REM", drawsOverTheStatusRow("Error\t53\tPlease\tcorrect\tand\tpress\tenter."),
      drawsOverTheStatusRow("Error\t\t53"), "40 END"};
  writeFile(dir / "HUGE.BAS", fileOf(huge));
  writeFile(dir / "COMMON.BAS", fileOf(common));
  const CliResult result = run({"HUGE.BAS", "COMMON.BAS", "TWO.BAS"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(printerBytes(), printed(huge) + printed(common) + printed({std::string(kTwo)}));
}

struct HostileFile {
  const char* label;
  std::string argument;
  std::string said;  // the line on standard error after "tarvelin: ", empty when it lists
};

std::ostream& operator<<(std::ostream& out, const HostileFile& c) {
  return out << c.label;
}

class HostileFiles : public ScriptedRun, public ::testing::WithParamInterface<HostileFile> {};

// The FILE fails or lists on its own, and the FILE after it is listed: no byte of it is a key
// at the prompt, so none breaks the run, erases or ends the name, or lists another file.
TEST_P(HostileFiles, FailOrListAloneAndTheNextIsListed) {
  const HostileFile& c = GetParam();
  writeFile(dir / "HELLO.BAS", fileOf({"10 HELLO"}));
  writeFile(dir / "NOPE.BAS", fileOf({"10 NOPE"}));
  if (c.said.empty()) writeFile(dir / c.argument, fileOf({"10 LISTED"}));
  const CliResult result = run({c.argument, "TWO.BAS"});
  EXPECT_NE(result.status, kBreakStatus);
  EXPECT_EQ(result.err.find("*Break*"), std::string::npos);
  const std::string two = printed({std::string(kTwo)});
  if (c.said.empty()) {
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(printerBytes(), printed({"10 LISTED"}) + two);
  } else {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tarvelin: " + c.said + "\n");
    // A FILE that cannot be a name never reaches the prompt: not even the 0Fh goes out.
    const bool reachedThePrompt = c.said.find(": error ") != std::string::npos;
    EXPECT_EQ(printerBytes(), (reachedThePrompt ? "\x0f" : "") + two);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFiles,
    ::testing::Values(
        HostileFile{"BreakInside", "M\x03.BAS", "M\\x03.BAS: not a possible file name"},
        HostileFile{"EscapeInside", "NOPE\x1bHELLO.BAS",
                    "NOPE\\x1bHELLO.BAS: not a possible file name"},
        HostileFile{"EnterInside", "HELLO.BAS\rNOPE.BAS",
                    "HELLO.BAS\\x0dNOPE.BAS: not a possible file name"},
        HostileFile{"BackspacesInside", "HELLO.BAS\b\b\b\bBAS",
                    "HELLO.BAS\\x08\\x08\\x08\\x08BAS: not a possible file name"},
        HostileFile{"DeleteInside", "HE\x7fLLO.BAS", "HE\\x7fLLO.BAS: not a possible file name"},
        HostileFile{"Empty", "", ": not a possible file name"},
        HostileFile{"BlanksOnly", "   ", "   : not a possible file name"},
        HostileFile{"TooLong", std::string(256, 'L'),
                    std::string(255, 'L') + "...: not a possible file name"},
        HostileFile{"ControlByteInADirectory", "a\x1b/TWO.BAS",
                    "a\\x1b/TWO.BAS: not a possible file name"},
        HostileFile{"QuoteAndCommaArePartOfTheName", "\"LIS,TED\"", ""},
        HostileFile{"NotFoundWithHighBytes", "\xff\xfe.BAS",
                    "\\xff\\xfe.BAS: error 53: File not found"}),
    [](const ::testing::TestParamInfo<HostileFile>& test) {
      return std::string(test.param.label);
    });

TEST_F(ScriptedRun, ANameOfTheLongestLengthIsGivenWhole) {
  const std::string longest(255, 'n');
  writeFile(dir / longest, fileOf({"10 LONG"}));
  const CliResult result = run({longest, "TWO.BAS"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(printerBytes(), printed({"10 LONG"}) + printed({std::string(kTwo)}));
}

// Everything the program wrote to a pty that stands for the user's terminal as standard
// error, once it has ended.
std::string runWithTerminalAsStandardError(const fs::path& directory,
                                           const std::vector<std::string>& arguments, int& status) {
  int controllerFd = -1;
  int terminalFd = -1;
  if (::openpty(&controllerFd, &terminalFd, nullptr, nullptr, nullptr) != 0) return {};
  const host::UniqueFd controller(controllerFd);
  host::UniqueFd terminal(terminalFd);
  ::fcntl(controller.get(), F_SETFL, O_NONBLOCK);
  CliStreams streams;
  streams.stderrFd = terminal.get();
  const hosttest::CliChild child = hosttest::startCli(directory, arguments, streams);
  std::string written;
  char chunk[4096];
  const auto take = [&] {
    for (ssize_t n; (n = ::read(controller.get(), chunk, sizeof chunk)) > 0;) {
      written.append(chunk, static_cast<std::size_t>(n));
    }
  };
  // The pty holds only so much: it is read while the program runs.
  const CliResult result = [&] {
    for (int i = 0; i < 30000; ++i) {
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
          info.si_pid != 0) {
        break;
      }
      take();
      ::usleep(1000);
    }
    return hosttest::finishCli(child);
  }();
  take();
  status = result.status;
  return written;
}

TEST_F(ScriptedRun, NeitherTheProgressLineNorAFailureLineCarriesATerminalCommand) {
  // Many lines, so that the progress line shows the numbers of several of them.
  const std::string retitles = "10\x1b]2;owned\x07\x1b[2J REM";
  const std::string leavesTheScreen = std::string("20\x9b") + "31m\x1b[?1049l REM";
  std::vector<std::string> lines;
  for (int i = 0; i < 4000; ++i) lines.push_back(i % 2 == 0 ? retitles : leavesTheScreen);
  writeFile(dir / "TITLE.BAS", fileOf(lines));
  int status = -1;
  const std::string written =
      runWithTerminalAsStandardError(dir.path(),
                                     {"--printer", "out.prn", "TITLE.BAS", "\x1b]2;name\x07.BAS",
                                      "\x1b[2J\xc2\x9b.BAS", "TWO.BAS"},
                                     status);
  EXPECT_EQ(status, 1);
  // The progress line's own commands are the clearing of the rest of its row; nothing else
  // may begin with ESC, and no BEL or CSI byte may come through at all.
  std::string rest = written;
  for (std::size_t at; (at = rest.find("\x1b[K")) != std::string::npos;) rest.erase(at, 3);
  EXPECT_EQ(rest.find('\x1b'), std::string::npos) << rest;
  EXPECT_EQ(rest.find('\x07'), std::string::npos) << rest;
  EXPECT_EQ(rest.find("\x9b"), std::string::npos) << rest;
  // What was there is shown, escaped.
  EXPECT_NE(rest.find("TITLE.BAS: line 10\\x1b]2;owned\\x07\\x1b[2J"), std::string::npos) << rest;
  EXPECT_NE(rest.find("tarvelin: \\x1b]2;name\\x07.BAS: not a possible file name"),
            std::string::npos)
      << rest;
  EXPECT_NE(rest.find("tarvelin: \\x1b[2J\\xc2\\x9b.BAS: not a possible file name"),
            std::string::npos)
      << rest;
  EXPECT_EQ(printerBytes(), printed(lines) + printed({std::string(kTwo)}));
}

// A host name that is not UTF-8 cannot be a PDF's title or a part of its file name as it is:
// both are made of its escaped form, so its listing gets its PDF, and the next FILE its own.
TEST_F(ScriptedRun, ANameThatIsNotUtf8GetsItsPdfAndTheNextFileItsOwn) {
  const std::string latin1 = "\xe9t\xe9.bas";
  writeFile(dir / latin1, fileOf({"10 REM LATIN"}));
  fs::create_directory(dir / "pdfs");
  const CliResult result =
      runCli(dir.path(), {"--printer", "pdf:" + (dir / "pdfs").string(), latin1, "TWO.BAS"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir / "pdfs")) {
    names.push_back(entry.path().filename().string());
    EXPECT_TRUE(readWhole(entry.path()).starts_with("%PDF-")) << names.back();
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].starts_with("TWO.BAS-")) << names[0];
  EXPECT_TRUE(names[1].starts_with("\\xe9t\\xe9.bas-")) << names[1];
  EXPECT_TRUE(names[1].ends_with(".pdf")) << names[1];
}

}  // namespace
}  // namespace tarvelin::reliability

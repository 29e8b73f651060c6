// The real program in a real terminal (a tmux pane): what the user sees, what typing does, and
// the state the terminal is left in.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "host/temp_dir.h"
#include "host/tmux_pane.h"

namespace tarvelin::host {
namespace {

using testing::CommandResult;
using testing::runCommand;
using testing::TmuxPane;

// The prompt as the pane shows it: tmux drops the blank it ends with.
std::string promptRow(std::string_view answer = "") {
  std::string row(kFileNamePrompt);
  if (answer.empty()) return row.substr(0, row.find_last_not_of(' ') + 1);
  return row + std::string(answer);
}

std::string rowOf(const std::vector<std::string>& rows, std::size_t index) {
  return index < rows.size() ? rows[index] : std::string();
}

// The start-up screen is complete and the line entry waits, with the cursor shown at
// `cursorIndex` in the answer (after it, unless given).
bool waitForPrompt(TmuxPane& pane, std::string_view answer = "",
                   std::optional<std::size_t> cursorIndex = std::nullopt) {
  const auto column =
      static_cast<int>(kFileNamePrompt.size() + cursorIndex.value_or(answer.size()));
  return pane.waitUntil([&] {
    const testing::PaneCursor cursor = pane.cursor();
    return rowOf(pane.rows(), 15) == promptRow(answer) && cursor.visible && cursor.row == 15 &&
           cursor.column == column;
  });
}

void expectStartupScreen(const std::vector<std::string>& rows) {
  for (std::size_t row = 0; row < kStartupLines.size(); ++row) {
    EXPECT_EQ(rowOf(rows, row), kStartupLines[row]) << "row " << row + 1;
  }
}

void expectTerminalModeRestored(const TmuxPane& pane) {
  const std::string before = pane.readFile("stty.before");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(pane.readFile("stty.after"), before);
}

TEST(TerminalEndToEnd, StartupScreenRowByRow) {
  TmuxPane pane(80, 25);
  ASSERT_TRUE(waitForPrompt(pane)) << pane.picture();
  const std::vector<std::string> rows = pane.rows();
  expectStartupScreen(rows);
  EXPECT_EQ(rowOf(rows, 15), promptRow());
  for (std::size_t row = 16; row < 25; ++row) EXPECT_EQ(rowOf(rows, row), "") << row + 1;
}

TEST(TerminalEndToEnd, EditingTheAnswerThenCtrlCEndsWithBreakAndGivesTheTerminalBack) {
  TmuxPane pane(80, 24);
  ASSERT_TRUE(waitForPrompt(pane)) << pane.picture();

  pane.type("ABCD");
  pane.press({"Left", "Left", "Insert"});
  pane.type("x");
  ASSERT_TRUE(waitForPrompt(pane, "ABxCD", 3)) << pane.picture();

  pane.press({"Escape"});
  ASSERT_TRUE(waitForPrompt(pane)) << pane.picture();

  pane.type("hello");
  pane.press({"BSpace", "BSpace"});
  ASSERT_TRUE(waitForPrompt(pane, "hel")) << pane.picture();

  pane.press({"C-c"});
  ASSERT_TRUE(pane.waitForText("exit status")) << pane.picture();
  const std::vector<std::string> rows = pane.rows();
  expectStartupScreen(rows);
  EXPECT_EQ(rowOf(rows, 15), promptRow("hel"));
  EXPECT_EQ(rowOf(rows, 16), "*Break*");
  EXPECT_EQ(rowOf(rows, 17), "exit status 3");
  expectTerminalModeRestored(pane);
  EXPECT_TRUE(pane.cursor().visible);
}

// The first come at once, the rest spread out so that some come while the program ends, on
// a busy machine too.
constexpr int kInterruptBurst = 200;
constexpr int kInterruptsAtOnce = 20;
constexpr useconds_t kBetweenInterrupts = 100;

// A busy machine may run the program to its end on the first interrupt before the test
// sends the next; such a run shows no burst, so another is made, up to this many.
constexpr int kBurstRuns = 5;

TEST(TerminalEndToEnd, ABurstOfInterruptsAtThePromptEndsWithBreakAndStatus3) {
  int mostSent = 0;
  for (int run = 0; run < kBurstRuns && mostSent < 2; ++run) {
    TmuxPane pane(80, 24);
    ASSERT_TRUE(waitForPrompt(pane)) << pane.picture();
    const pid_t program = pane.childOfShell();
    ASSERT_GT(program, 0);
    // Still coming while the program writes its last lines and gives the terminal back,
    // until it has gone.
    int sent = 0;
    while (sent < kInterruptBurst && ::kill(program, SIGINT) == 0) {
      ++sent;
      if (sent >= kInterruptsAtOnce) ::usleep(kBetweenInterrupts);
    }
    mostSent = std::max(mostSent, sent);
    ASSERT_TRUE(pane.waitForText("exit status")) << pane.picture();
    const std::vector<std::string> rows = pane.rows();
    EXPECT_EQ(rowOf(rows, 16), "*Break*") << pane.picture();
    EXPECT_EQ(rowOf(rows, 17), "exit status 3") << pane.picture();
    expectTerminalModeRestored(pane);
  }
  EXPECT_GT(mostSent, 1);
}

TEST(TerminalEndToEnd, AnEmptyAnswerEndsNormallyWithTheLastScreenLeftAboveTheShell) {
  TmuxPane pane(80, 24);
  ASSERT_TRUE(waitForPrompt(pane)) << pane.picture();
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitForText("exit status")) << pane.picture();
  const std::vector<std::string> rows = pane.rows();
  expectStartupScreen(rows);
  EXPECT_EQ(rowOf(rows, 15), promptRow());
  EXPECT_EQ(rowOf(rows, 16), "");
  EXPECT_EQ(rowOf(rows, 17), "exit status 0");
  expectTerminalModeRestored(pane);
}

TEST(TerminalEndToEnd, ATooSmallWindowAsksToBeEnlargedAndIsRedrawnWholeWhenItIs) {
  TmuxPane pane(60, 24, {"--video-mode", "3"});
  ASSERT_TRUE(pane.waitForText("Please make this window larger")) << pane.picture();

  pane.resize(80, 24);
  ASSERT_TRUE(waitForPrompt(pane)) << pane.picture();
  pane.type("abc");
  ASSERT_TRUE(waitForPrompt(pane, "abc")) << pane.picture();

  pane.resize(80, 20);
  ASSERT_TRUE(pane.waitForText("Please make this window larger")) << pane.picture();
  pane.resize(90, 30);
  ASSERT_TRUE(waitForPrompt(pane, "abc")) << pane.picture();
  const std::vector<std::string> rows = pane.rows();
  expectStartupScreen(rows);
  for (std::size_t row = 16; row < 30; ++row) EXPECT_EQ(rowOf(rows, row), "") << row + 1;
  pane.press({"C-c"});
  ASSERT_TRUE(pane.waitForText("exit status 3")) << pane.picture();
}

TEST(TerminalEndToEnd, ANarrowTerminalGetsThe40ColumnMode) {
  TmuxPane pane(60, 25);
  ASSERT_TRUE(pane.waitForText("Compliments")) << pane.picture();
  ASSERT_TRUE(pane.waitUntil([&] { return pane.cursor().visible; })) << pane.picture();
  const std::vector<std::string> rows = pane.rows();
  const std::string fourth(kStartupLines[3]);
  EXPECT_EQ(rowOf(rows, 0), kStartupLines[0]);
  EXPECT_EQ(rowOf(rows, 3), fourth.substr(0, 40));
  EXPECT_EQ(rowOf(rows, 4), fourth.substr(40));
  for (const std::string& row : rows) EXPECT_LE(row.size(), 40u) << row;
}

TEST(TerminalEndToEnd, SigtermEndsTheProgramInOrder) {
  TmuxPane pane(80, 24);
  ASSERT_TRUE(waitForPrompt(pane)) << pane.picture();
  const pid_t program = pane.childOfShell();
  ASSERT_GT(program, 0);
  ASSERT_EQ(::kill(program, SIGTERM), 0);
  ASSERT_TRUE(pane.waitForText("exit status")) << pane.picture();
  const std::vector<std::string> rows = pane.rows();
  expectStartupScreen(rows);
  EXPECT_NE(pane.picture().find("exit status 143"), std::string::npos) << pane.picture();
  expectTerminalModeRestored(pane);
}

TEST(TerminalEndToEnd, CtrlZGivesTheTerminalBackAndResumingRedrawsTheScreen) {
  TmuxPane pane(TmuxPane::Shell{}, 80, 24);
  ASSERT_TRUE(pane.waitForText("$ ")) << pane.picture();
  pane.type(std::string("stty -g > before; ") + TARVELIN_BINARY + "\n");
  ASSERT_TRUE(waitForPrompt(pane)) << pane.picture();
  pane.type("ab");
  ASSERT_TRUE(waitForPrompt(pane, "ab")) << pane.picture();

  pane.press({"C-z"});
  ASSERT_TRUE(pane.waitForText("Stopped")) << pane.picture();
  pane.type("stty -g > stopped; echo saved\n");
  ASSERT_TRUE(pane.waitForRow("saved")) << pane.picture();
  EXPECT_EQ(pane.readFile("stopped"), pane.readFile("before"));

  pane.type("fg\n");
  ASSERT_TRUE(waitForPrompt(pane, "ab")) << pane.picture();
  const std::vector<std::string> rows = pane.rows();
  expectStartupScreen(rows);
  for (std::size_t row = 16; row < 24; ++row) EXPECT_EQ(rowOf(rows, row), "") << row + 1;

  pane.press({"C-c"});
  ASSERT_TRUE(pane.waitForText("*Break*")) << pane.picture();
}

struct HiddenCursorCase {
  const char* name;
  int columns;
  std::size_t messageRow;  // from 0: where "Please correct" ends up
  int cursorRow;           // from 0
};

std::ostream& operator<<(std::ostream& out, const HiddenCursorCase& c) {
  return out << c.name;
}

class HiddenCursor : public ::testing::TestWithParam<HiddenCursorCase> {};

// The error screen waits for a key with the cursor hidden; the terminal's cursor is still at
// the start of the row after the error line, where the screen's own cursor is.
TEST_P(HiddenCursor, StandsWhereTheScreensCursorIsAfterTheErrorLine) {
  const HiddenCursorCase& c = GetParam();
  TmuxPane pane(c.columns, 25);
  // The shell's cursor is visible too before the program starts: wait for the prompt.
  ASSERT_TRUE(pane.waitForText("Enter filename")) << pane.picture();
  ASSERT_TRUE(pane.waitUntil([&] { return pane.cursor().visible; })) << pane.picture();
  pane.type("nothere.bas");
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitUntil([&] {
    const std::string row = rowOf(pane.rows(), c.messageRow);
    return row.find("Please correct and press enter.") != std::string::npos &&
           !pane.cursor().visible;
  })) << pane.picture();
  const testing::PaneCursor cursor = pane.cursor();
  EXPECT_FALSE(cursor.visible);
  EXPECT_EQ(cursor.row, c.cursorRow) << pane.picture();
  EXPECT_EQ(cursor.column, 0) << pane.picture();
  pane.type("q");
  ASSERT_TRUE(pane.waitUntil([&] { return pane.cursor().visible; })) << pane.picture();
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.picture();
}

INSTANTIATE_TEST_SUITE_P(Widths, HiddenCursor,
                         ::testing::Values(HiddenCursorCase{"EightyColumns", 80, 19, 20},
                                           HiddenCursorCase{"FortyColumns", 40, 20, 21}),
                         [](const auto& test) { return std::string(test.param.name); });

// A drive that cannot be used ends the program before it draws anything: the pane holds the
// one line that says why, and the shell's report of status 2.
TEST(TerminalEndToEnd, AMissingDriveDirectoryEndsTheProgramBeforeTheScreenIsDrawn) {
  TmuxPane pane(80, 25, {"--drive", "D=no-such-directory"});
  ASSERT_TRUE(pane.waitForText("exit status")) << pane.picture();
  std::vector<std::string> shown;
  for (const std::string& row : pane.rows()) {
    if (!row.empty()) shown.push_back(row);
  }
  ASSERT_EQ(shown.size(), 2u) << pane.picture();
  EXPECT_EQ(shown[0], "tarvelin: drive D: \"no-such-directory\" does not exist");
  EXPECT_EQ(shown[1], "exit status 2");
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  bool onStandardError;
  std::vector<std::string> texts;
  bool (*wholeOutput)(const std::string&) = nullptr;  // a check of all of the output, if any
};

// "tarvelin" and a version of three numbers, on a line of its own, before the copyright.
bool isVersionLine(const std::string& output) {
  const std::string_view prefix = "tarvelin ";
  const std::string_view text(output.data(), std::min(output.find('\n') + 1, output.size()));
  if (!text.starts_with(prefix) || !text.ends_with("\n")) return false;
  const std::string_view version(text.data() + prefix.size(), text.size() - prefix.size() - 1);
  int numbers = 0;
  bool inNumber = false;
  for (char c : version) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      numbers += inNumber ? 0 : 1;
      inNumber = true;
    } else if (c == '.' && inNumber) {
      inNumber = false;
    } else {
      return false;
    }
  }
  return numbers == 3 && inNumber;
}

std::ostream& operator<<(std::ostream& out, const CommandLineCase& c) {
  return out << c.name;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Run with standard input from /dev/null and the output in pipes: no terminal at all.
TEST_P(CommandLine, AnswersWithoutATerminal) {
  const CommandLineCase& c = GetParam();
  std::vector<std::string> argv{TARVELIN_BINARY};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  const CommandResult result = runCommand(argv);
  EXPECT_EQ(result.status, c.status);
  const std::string& text = c.onStandardError ? result.err : result.out;
  for (const std::string& expected : c.texts) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
  }
  if (c.wholeOutput != nullptr) {
    EXPECT_TRUE(c.wholeOutput(text)) << text;
  }
  EXPECT_TRUE((c.onStandardError ? result.out : result.err).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandLineCase{"NoTerminal",
                        {},
                        2,
                        true,
                        {"standard input and output must be a terminal", "Try 'tarvelin --help'"}},
        CommandLineCase{"UnknownOption",
                        {"--bogus"},
                        2,
                        true,
                        {"unknown option '--bogus'", "Try 'tarvelin --help'"}},
        CommandLineCase{
            "BadVideoMode", {"--video-mode", "9"}, 2, true, {"0 to 7", "Try 'tarvelin --help'"}},
        CommandLineCase{"Help", {"--help"}, 0, false, {"Usage: tarvelin", "--video-mode"}},
        CommandLineCase{"Version", {"--version"}, 0, false, {}, isVersionLine}),
    [](const auto& test) { return std::string(test.param.name); });

// FILEs on a terminal: given at the prompt of the drawn screen, each listed in turn, the error
// screen given its key once shown, and the failed name told on standard error at the end.
class FilesOnATerminal : public ::testing::Test {
 protected:
  FilesOnATerminal() {
    hosttest::writeFile(dir / "ONE.BAS", "10 PRINT \"ONE\"\r20 END");
    hosttest::writeFile(dir / "TWO.BAS", "100 REM TWO");
  }
  std::string path(std::string_view name) const { return (dir / name).string(); }

  const std::string firstPrinted =
      "\x0f"
      "10 PRINT \"ONE\"\r\n20 END\r\n\x0c";
  const std::string secondPrinted =
      "\x0f"
      "100 REM TWO\r\n\x0c";
  hosttest::TempDir dir;
};

TEST_F(FilesOnATerminal, AreGivenAtTheDrawnPromptAndTheProgramEndsAfterTheLast) {
  TmuxPane pane(80, 25,
                {"--printer", path("out.prn"), path("ONE.BAS"), path("NOPE.BAS"), path("TWO.BAS")});
  ASSERT_TRUE(pane.waitForText("exit status")) << pane.picture();
  const std::vector<std::string> rows = pane.rows();
  expectStartupScreen(rows);
  EXPECT_EQ(rowOf(rows, 15), promptRow()) << pane.picture();
  EXPECT_NE(pane.picture().find("tarvelin: " + path("NOPE.BAS") + ": error 53: File not found"),
            std::string::npos)
      << pane.picture();
  EXPECT_NE(pane.picture().find("exit status 1"), std::string::npos) << pane.picture();
  expectTerminalModeRestored(pane);
  // The failed name had its compressed-mode byte sent before its file was looked for.
  EXPECT_EQ(hosttest::readFile(dir / "out.prn"), firstPrinted + "\x0f" + secondPrinted);
}

// The drawn prompt takes each FILE whole, as a script's run does: a comma and a double quote
// are part of the name, a FILE that cannot be one fails alone, and no byte of one breaks the
// run.
TEST_F(FilesOnATerminal, AreGivenWholeAndANameThatCannotBeOneFailsAlone) {
  hosttest::writeFile(dir / "A,B\"C.BAS", "10 REM QUOTED");
  TmuxPane pane(
      80, 25,
      {"--printer", path("out.prn"), path("A,B\"C.BAS"), "", path("M\x03.BAS"), path("TWO.BAS")});
  ASSERT_TRUE(pane.waitForText("exit status")) << pane.picture();
  const std::string picture = pane.picture();
  EXPECT_EQ(picture.find("*Break*"), std::string::npos) << picture;
  EXPECT_NE(picture.find("tarvelin: : not a possible file name"), std::string::npos) << picture;
  EXPECT_NE(picture.find("tarvelin: " + path("M\\x03.BAS") + ": not a possible file name"),
            std::string::npos)
      << picture;
  EXPECT_NE(picture.find("exit status 1"), std::string::npos) << picture;
  expectTerminalModeRestored(pane);
  EXPECT_EQ(hosttest::readFile(dir / "out.prn"),
            "\x0f"
            "10 REM QUOTED\r\n\x0c" +
                secondPrinted);
}

TEST_F(FilesOnATerminal, WithNoScreenAreListedWithoutDrawingAnything) {
  TmuxPane pane(80, 25, {"--no-screen", "--printer", path("out.prn"), path("TWO.BAS")});
  ASSERT_TRUE(pane.waitForText("exit status")) << pane.picture();
  EXPECT_EQ(pane.picture().find(kStartupLines[0]), std::string::npos) << pane.picture();
  EXPECT_EQ(rowOf(pane.rows(), 0), "exit status 0") << pane.picture();
  expectTerminalModeRestored(pane);
  EXPECT_EQ(hosttest::readFile(dir / "out.prn"), secondPrinted);
}

}  // namespace
}  // namespace tarvelin::host

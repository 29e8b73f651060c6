/*
 * Checks the screen the program shows up to its file name prompt, on 80 and 40 columns, and what
 * the answers at that prompt lead to. The expected rows are laid out from kStartupLines and
 * kFileNamePrompt, so the comparison is about placement and not about wording. Screens are
 * captured in the follow-up of an answer, which runs inside a key test while the prompt waits.
 * Empty answers and breaks end the program, and a malformed answer asks again.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "case_names.h"
#include "driver/driver.h"
#include "program/program_fixture.h"

namespace tarvelin::testing {
namespace {

struct Screen {
  std::vector<std::string> rows;  // trailing blanks removed
  int cursorRow;
  int cursorColumn;
  bool cursorVisible;
};

Screen snapshot(const VirtualMachine& vm) {
  Screen s{{}, vm.cursorRow(), vm.cursorColumn(), vm.cursorVisible()};
  // Screen rows count from 1, so row r is found at rows[r - 1].
  for (int r = 1; r <= 25; ++r) s.rows.push_back(vm.rowText(r));
  return s;
}

// The start-up lines and the prompt laid out on a screen of `width` columns: each line from
// column 1, continued on the next row where it passes the edge, then a line end.
std::vector<std::string> layOut(int width) {
  std::vector<std::string> rows;
  auto place = [&](std::string_view text, bool lineEnd) {
    // The loop runs at least once, so an empty line still takes a row.
    do {
      const std::size_t n = std::min<std::size_t>(text.size(), width);
      rows.emplace_back(text.substr(0, n));
      text.remove_prefix(n);
      // A text that fills its last row exactly has already moved the cursor on, so its line end
      // adds an empty row: 40 characters at width 40 take two rows. The prompt has no line end and
      // gets no such row.
      if (n == static_cast<std::size_t>(width) && text.empty() && lineEnd) rows.emplace_back();
    } while (!text.empty());
  };
  for (std::string_view line : kStartupLines) place(line, true);
  place(kFileNamePrompt, false);
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  for (auto& r : rows) r.erase(r.find_last_not_of(' ') + 1);
  // Filled up to 25 rows to match what snapshot() collects.
  rows.resize(25);
  return rows;
}

class StartupScreenTest : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  // GetParam() can be used in the constructor because GoogleTest sets the parameter before it
  // creates the fixture.
  StartupScreenTest() : ProgramTest(static_cast<std::uint8_t>(GetParam() == 40 ? 1 : 3)) {}
};

TEST_P(StartupScreenTest, ShowsTheFifteenLinesAndThePromptAndEndsOnAnEmptyAnswer) {
  const int width = GetParam();
  std::vector<Screen> atPrompt;
  answer("", [&] { atPrompt.push_back(snapshot(vm)); });
  EXPECT_EQ(run(), ExitKind::Normal);

  ASSERT_FALSE(atPrompt.empty());
  const Screen& s = atPrompt.front();
  EXPECT_EQ(s.rows, layOut(width));
  // The answer is edited right after the prompt, with the cursor shown for the wait.
  const int promptRows = width == 80 ? 1 : 2;
  // At 80 columns the fifteen lines take one row each; at 40 they take 22 rows. After the end the
  // cursor is on row 16 + 1 + 1 = 18 at 80 columns, while 23 + 2 + 1 = 26 is held at 24.
  const int promptRow = width == 80 ? 16 : 23;
  EXPECT_EQ(s.cursorRow, promptRow + promptRows - 1);
  // The entry begins behind 56 characters of prompt: column 57 at width 80, and column 17 of the
  // second row at width 40.
  EXPECT_EQ(s.cursorColumn, 56 % width + 1);
  EXPECT_TRUE(s.cursorVisible);

  // Enter ends the entry's line and the end of the program adds one more line end; below
  // row 24 the screen scrolls instead.
  EXPECT_EQ(vm.cursorRow(), std::min(promptRow + promptRows + 1, 24));
  EXPECT_EQ(vm.cursorColumn(), 1);
  EXPECT_TRUE(vm.cursorVisible());
  EXPECT_EQ(vm.printed(), "");
  EXPECT_EQ(vm.videoMode(), width == 80 ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, StartupScreenTest, ::testing::Values(80, 40),
                         test_names::NumberName("Width"));

TEST_F(ProgramTest, StartupScreenAfterARestartIsTheSameAsAfterLoading) {
  std::vector<Screen> atPrompt;
  vm.addFile("A.TXT", "10 X\r\n\x1a");
  // The snapshot is taken when the keys are queued but not yet read, so "a.txt" is not on the
  // screen and both captures can be equal.
  answer("a.txt", [&] { atPrompt.push_back(snapshot(vm)); });
  answer("", [&] { atPrompt.push_back(snapshot(vm)); });
  EXPECT_EQ(run(), ExitKind::Normal);
  ASSERT_GE(atPrompt.size(), 2u);
  EXPECT_EQ(atPrompt.front().rows, atPrompt.back().rows);
  // Index 15 is row 16. The prompt's closing blank is cut off because the rows are kept without
  // trailing blanks.
  EXPECT_EQ(atPrompt.back().rows[15], std::string(kFileNamePrompt.substr(0, 55)));
}

struct EndingAnswer {
  const char* name;
  const char* typed;
  friend void PrintTo(const EndingAnswer& c, std::ostream* os) { *os << c.name; }
};

class EndingAnswerTest : public ProgramTest, public ::testing::WithParamInterface<EndingAnswer> {};

TEST_P(EndingAnswerTest, AnAnswerThatGivesTheEmptyTextEndsTheProgram) {
  answer(GetParam().typed);
  EXPECT_EQ(run(), ExitKind::Normal);
  // The program ends before it sends even the 0Fh.
  EXPECT_EQ(vm.printed(), "");
  EXPECT_EQ(vm.calls(Call::OpenFile), 0u);
}

// A single quote mark counts as an opened, empty text, just like a closed pair.
INSTANTIATE_TEST_SUITE_P(Answers, EndingAnswerTest,
                         ::testing::Values(EndingAnswer{"Nothing", ""},
                                           EndingAnswer{"Blanks", "     "},
                                           EndingAnswer{"EmptyQuotes", "\"\""},
                                           EndingAnswer{"OneQuote", "\""}),
                         [](const ::testing::TestParamInfo<EndingAnswer>& test) {
                           return std::string(test.param.name);
                         });

TEST_F(ProgramTest, MalformedAnswerAsksAgainWithTheSamePrompt) {
  answer("a,b");
  // Answers the repeated prompt; the driver is not restarted, so the rows above stay as they are.
  answer("");
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(row(16), std::string(kFileNamePrompt.substr(0, 55)) + " a,b");
  // The message takes the row below the rejected answer, and only the prompt follows it, without
  // the start-up lines.
  EXPECT_EQ(row(17), "?Redo from start");
  EXPECT_EQ(row(18), std::string(kFileNamePrompt.substr(0, 55)));
}

TEST_F(ProgramTest, CtrlBreakAtThePromptEndsWithBreakOnANewRow) {
  // Typed before run(), so the keys are already waiting at the first prompt and the fixture has no
  // answer to supply.
  vm.type("abc");
  vm.pressBreak();
  vm.pressKey('z');  // never read
  EXPECT_EQ(run(), ExitKind::Abnormal);
  EXPECT_EQ(row(16), std::string(kFileNamePrompt.substr(0, 55)) + " abc");
  EXPECT_EQ(row(17), "*Break*");
  EXPECT_EQ(vm.cursorRow(), 18);
  EXPECT_EQ(vm.cursorColumn(), 1);
  EXPECT_TRUE(vm.cursorVisible());
}

TEST_F(ProgramTest, CtrlCTypedAtThePromptActsAsCtrlBreak) {
  vm.type("ab");
  vm.pressKey(0x03);
  // The run ends as abnormal, as with Ctrl-Break, although 03h arrives as an ordinary key.
  EXPECT_EQ(run(), ExitKind::Abnormal);
  EXPECT_EQ(row(17), "*Break*");
}

}  // namespace
}  // namespace tarvelin::testing

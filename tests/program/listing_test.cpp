/*
 * Checks the bytes a listing sends to the printer, from the 0Fh at its start to the form feed at
 * its end, and the progress text it shows on row 20. The tests put small files on the test
 * machine, queue the answers and compare the printed stream after the run. Since the listing polls
 * the keyboard once after each printed line, an observer at those polls sees the progress line by
 * line, and typed-ahead keys are used up one per line. Break events placed at a chosen printed
 * byte show where a break takes effect.
 */
#include <string>
#include <vector>

#include "program/program_fixture.h"

namespace tarvelin::testing {
namespace {

// A numbered line of exactly `length` characters.
std::string numbered(int number, std::size_t length) {
  // Each filler letter depends on its position, so a line split in the wrong place does not
  // compare equal. numbered(20, 131) begins "20 D", because three characters are in place when the
  // filler starts.
  std::string line = std::to_string(number) + " ";
  while (line.size() < length) line += static_cast<char>('A' + line.size() % 26);
  // Matters only when the number and its blank are already longer than `length`.
  line.resize(length);
  return line;
}

std::string fileOf(const std::vector<std::string>& lines, bool endByte = true) {
  std::string bytes;
  for (const auto& l : lines) bytes += l + crlf();
  if (endByte) bytes += '\x1a';
  return bytes;
}

// The lengths lie around two limits: the 132 columns of the printer and the 255 characters taken
// in one read. A line of 133 is split after 130 characters, not after 132.
TEST_F(ProgramTest, LinesAroundTheWidthAreSplitAndEndedAsTheListingNeeds) {
  const std::string l131 = numbered(20, 131);
  const std::string l132 = numbered(30, 132);
  const std::string l133 = numbered(40, 133);
  const std::string l255 = numbered(50, 255);
  const std::string l300 = numbered(60, 300);
  vm.addFile("PROG.BAS", fileOf({"", l131, l132, l133, l255, l300}));
  listThenEnd("prog.bas");
  EXPECT_EQ(run(), ExitKind::Normal);

  const std::string expected =
      "\x0f" + crlf() +                                           // the empty line
      l131 + crlf() +                                             // fits
      l132 + crlf() + crlf() +                                    // width reached
      l133.substr(0, 130) + crlf() + l133.substr(130) + crlf() +  // 130 + 3
      l255.substr(0, 130) + crlf() + l255.substr(130) + crlf() +  // 130 + 125
      crlf() +  // its CR LF, left over, reads as an empty line
      l300.substr(0, 130) + crlf() + l300.substr(130, 125) + crlf() +  // its first 255
      l300.substr(255) + crlf() +                                      // the other 45
      "\x0c";
  EXPECT_EQ(vm.printed(), expected);
}

struct EmptyListing {
  const char* name;
  const char* bytes;
  friend void PrintTo(const EmptyListing& c, std::ostream* os) { *os << c.name; }
};

class EmptyListingTest : public ProgramTest, public ::testing::WithParamInterface<EmptyListing> {};

TEST_P(EmptyListingTest, SendsOnlyCompressedModeAndTheFormFeed) {
  vm.addFile("E.TXT", GetParam().bytes);
  listThenEnd("e.txt");
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(vm.printed(), "\x0f\x0c");
  // The file must be closed even when it gave no line at all.
  EXPECT_EQ(vm.openFiles(), 0u);
}

// In the second case the 1Ah hides the line behind it. The literals are separate because the
// digits of "10" would join the hex escape.
INSTANTIATE_TEST_SUITE_P(Files, EmptyListingTest,
                         ::testing::Values(EmptyListing{"Empty", ""}, EmptyListing{"EndByteFirst",
                                                                                   "\x1a"
                                                                                   "10 REM\r\n"}),
                         [](const ::testing::TestParamInfo<EmptyListing>& test) {
                           return std::string(test.param.name);
                         });

TEST_F(ProgramTest, FileWithoutEndByteAndShortLastRecordGivesOneMoreEmptyLine) {
  // There is no 1Ah here. The files in this group that end their last line with CR LF and a 1Ah
  // print no extra line.
  vm.addFile("T.TXT", "10 A\r\n20 B\r\n");
  watchRow(20);
  listThenEnd("t.txt");
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(vm.printed(),
            "\x0f"
            "10 A\r\n20 B\r\n\r\n\x0c");
  // The key test after each printed line sees that line's progress text.
  const std::string pad(14, ' ');
  ASSERT_EQ(watched().size(), 3u);
  EXPECT_EQ(watched()[0], pad + "Printing line #10");
  EXPECT_EQ(watched()[1], pad + "Printing line #20");
  EXPECT_EQ(watched()[2], pad + "Printing line #20");  // the empty line leaves it standing
}

TEST_F(ProgramTest, ProgressLineKeepsTheTailOfALongerEarlierPrefix) {
  vm.addFile("T.TXT", "12345 A\r\n123 B\r\n10REM\r\n \x1a");
  watchRow(20);
  listThenEnd("t.txt");
  run();
  const std::string pad(14, ' ');
  ASSERT_EQ(watched().size(), 4u);
  EXPECT_EQ(watched()[0], pad + "Printing line #12345");
  // The prefix "123 " covers only the first four cells of "12345", so the 5 stays.
  EXPECT_EQ(watched()[1], pad + "Printing line #123 5");
  EXPECT_EQ(watched()[2], pad + "Printing line #123 5");  // no blank: an empty prefix
  // The single blank covers the 1 and nothing else.
  EXPECT_EQ(watched()[3], pad + "Printing line # 23 5");  // a prefix of one blank
}

TEST_F(ProgramTest, PrefixTooLongForTheRowStartsOnTheNextRow) {
  const std::string prefix = std::string(51, '9') + " ";  // 52 characters, 51 columns left
  vm.addFile("T.TXT", prefix + "REM\r\n\x1a");
  std::vector<std::string> rows20, rows21;
  whilePolling([&] {
    rows20.push_back(vm.rowText(20));
    rows21.push_back(vm.rowText(21));
  });
  listThenEnd("t.txt");
  run();
  // One printed line means one poll, so index 0 below is the only entry in both vectors.
  ASSERT_EQ(rows20.size(), 1u);
  // The 14 blanks and the 15 characters of the text use 29 of the 80 columns, which leaves 51. The
  // prefix of 52 is not split and moves down whole.
  EXPECT_EQ(rows20[0], std::string(14, ' ') + "Printing line #");
  EXPECT_EQ(rows21[0], std::string(51, '9'));
}

struct AbortCase {
  const char* name;
  const char* keys;  // typed after the file name, before the listing starts
  std::size_t linesPrinted;
  friend void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }
};

class AbortTest : public ProgramTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortTest, AbortKeyStopsAfterTheLineInProgress) {
  vm.addFile("L.TXT", "10 A\r\n20 B\r\n30 C\r\n40 D\r\n50 E\r\n\x1a");
  // Typed after the Enter, so the prompt does not take these keys as part of the name.
  answer("l.txt", [this] { vm.type(GetParam().keys); });
  answer("");
  EXPECT_EQ(run(), ExitKind::Normal);
  std::string expected = "\x0f";
  for (std::size_t i = 0; i < GetParam().linesPrinted; ++i) {
    expected += std::to_string(10 * (i + 1)) + " " + static_cast<char>('A' + i) + crlf();
  }
  // An aborted listing still sends its form feed.
  expected += "\x0c";
  EXPECT_EQ(vm.printed(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AbortTest,
    ::testing::Values(AbortCase{"SmallX", "x", 1}, AbortCase{"CapitalX", "X", 1},
                      AbortCase{"TwoKeysThenX", "abx", 3}, AbortCase{"OtherKey", "q", 5}),
    [](const ::testing::TestParamInfo<AbortCase>& test) { return std::string(test.param.name); });

TEST_F(ProgramTest, ExtendedKeysAndCtrlBreakDoNotAbort) {
  // Four lines give at least one poll for each of the three keys, so each of them is really
  // offered to the listing.
  vm.addFile("L.TXT", "10 A\r\n20 B\r\n30 C\r\n40 D\r\n\x1a");
  answer("l.txt", [this] {
    vm.pressExtended(0x3B);  // F1
    vm.pressBreak();
    // At the prompt this code acts as Ctrl-Break; during a listing it is taken like any other key.
    vm.pressKey(0x03);
  });
  answer("");
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(vm.printed(),
            "\x0f"
            "10 A\r\n20 B\r\n30 C\r\n40 D\r\n\x0c");
}

// The 0Fh is byte 1 and the line with its CR LF is bytes 2 to 7, so the form feed is byte 8. Only
// one answer is queued, as the break ends the program at the second prompt.
TEST_F(ProgramTest, CtrlBreakAfterTheLastPollEndsTheProgramAtTheNextPrompt) {
  vm.addFile("L.TXT", "10 A\r\n\x1a");
  answer("l.txt");
  // The form feed is the listing's last byte: the break arrives after its last key poll.
  vm.deliverAt(Call::PrintChar, 8, Event::BreakKey);
  EXPECT_EQ(run(), ExitKind::Abnormal);
  EXPECT_EQ(vm.printed(),
            "\x0f"
            "10 A\r\n\x0c");
  EXPECT_EQ(row(17), "*Break*");
}

TEST_F(ProgramTest, BellInAPrefixWithABreakPendingEndsTheProgram) {
  vm.addFile("B.TXT", "1\a0 REM\r\n20 REM\r\n\x1a");
  vm.deliverAt(Call::PrintChar, 1, Event::BreakKey);  // pending from the 0Fh on
  listThenEnd("b.txt");
  EXPECT_EQ(run(), ExitKind::Abnormal);
  // The progress text is shown before the line is printed, so a break noticed at the bell leaves
  // only the 0Fh on the printer. The 0 after the bell never reaches the screen either.
  EXPECT_EQ(vm.printed(), "\x0f");
  EXPECT_EQ(row(20), std::string(14, ' ') + "Printing line #1");
  EXPECT_EQ(row(21), "*Break*");
  EXPECT_EQ(vm.cursorRow(), 22);
}

TEST_F(ProgramTest, BellInAPrefixRingsAndTakesNoCell) {
  vm.addFile("B.TXT", "1\a0 REM\r\n\x1a");
  watchRow(20);
  listThenEnd("b.txt");
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(vm.toneFrequencies(), std::vector<unsigned>{800});
  ASSERT_EQ(watched().size(), 1u);
  EXPECT_EQ(watched()[0], std::string(14, ' ') + "Printing line #10");
}

TEST_F(ProgramTest, EachListingRestartsAndTheNextOneFollows) {
  vm.addFile("A.TXT", "10 A\r\n\x1a");
  vm.addFile("B.TXT", "20 B\r\n\x1a");
  answer("a.txt");
  // The blanks around the name are dropped, or the file would not be found.
  answer("  B.TXT  ");
  answer("");
  EXPECT_EQ(run(), ExitKind::Normal);
  EXPECT_EQ(vm.printed(),
            "\x0f"
            "10 A\r\n\x0c\x0f"
            "20 B\r\n\x0c");
  EXPECT_EQ(program->driverStarts(), 3u);
  // No text may stay allocated in the storage after two listings and their restarts.
  EXPECT_EQ(program->storage().liveTexts(), 0u);
}

}  // namespace
}  // namespace tarvelin::testing

// The line editor: its keys, insert and overwrite, the limits, tabs and the scroll.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "case_names.h"
#include "console_rig.h"
#include "platform/pc_keys.h"

namespace tarvelin::test {
namespace {

namespace scan = platform::scan;
using platform::KeyPair;

// These tests drive the line editor with scripted keys on a simulated console and check the
// answer, the echoed cells, the cursor and the tones. A test queues its keys first and then calls
// editLine, or promptForLine when a prompt belongs to the case, and the editor takes keys from
// that queue until Enter or a break ends the entry. Expected screen positions count from 1 while
// string offsets count from 0, so on an 80-column row that the answer starts at column 1, offset
// 70 stands at column 71.
const KeyPair kLeft = platform::extendedKey(scan::kLeft);
const KeyPair kRight = platform::extendedKey(scan::kRight);
const KeyPair kIns = platform::extendedKey(scan::kIns);
const KeyPair kDel = platform::extendedKey(scan::kDel);
const KeyPair kEnd = platform::extendedKey(scan::kEnd);
const KeyPair kCtrlEnd = platform::extendedKey(scan::kCtrlEnd);
const KeyPair kCtrlPgDn = platform::extendedKey(scan::kCtrlPgDn);
const KeyPair kBackspace = platform::keyPairFor(0x08);
const KeyPair kEsc = platform::keyPairFor(0x1B);
const KeyPair kTabKey = platform::keyPairFor(0x09);
const KeyPair kEnter = platform::keyPairFor(0x0D);

// The letters cycle from a to z so that a character shifted by one place shows up as a different
// letter, which a run of one repeated letter would hide. Offset 79 gives 'b', because 79 % 26 is
// 1.
std::string sampleText(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// Takes the first `length` characters and ignores what the buffer holds beyond them. The result is
// a copy, so a later entry on the same rig does not change it.
std::string answerOf(const ConsoleRig& rig) {
  const AnswerLine& a = rig.entry.answer();
  return std::string(a.text.begin(), a.text.begin() + a.length);
}

// A script of keys: texts are typed character by character, key pairs pressed as they are.
struct Keys {
  Keys() = default;
  // Flattens the script into one list of key pairs in the order given. Tests that need many
  // repeated keys start with a text here and then append to `pairs` themselves.
  Keys(std::initializer_list<std::variant<std::string, KeyPair>> items) {
    for (const auto& item : items) {
      if (const auto* text = std::get_if<std::string>(&item)) {
        // The cast keeps codes from 0x80 up in the range 128 to 255 where char is signed, which
        // the HighCodesAreCharacters case depends on.
        for (char c : *text) pairs.push_back(platform::keyPairFor(static_cast<std::uint8_t>(c)));
      } else {
        pairs.push_back(std::get<KeyPair>(item));
      }
    }
  }
  std::vector<KeyPair> pairs;
};

// Queues the keys and edits nothing; the editor reads them once the test calls it. The script
// therefore has to be complete, with its Enter or break, before that call.
void press(ConsoleRig& rig, const Keys& keys) {
  for (const KeyPair& key : keys.pairs) rig.vm.pressKey(key);
}

struct EditCase {
  const char* name;
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
  Keys keys;  // Enter follows
  std::string answer;
  std::string row;  // row 5 afterwards, trailing blanks removed
  // Counts cells, not characters: the answer starts at column 1, so after two shown characters the
  // cursor is at 3. The CtrlG case has three characters in its answer but still ends at column 3,
  // because the bell takes no cell.
  int cursorColumn;
  std::vector<unsigned> tones;
};

class EditKeysTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditKeysTest, EditsTheAnswerAndItsEcho) {
  const EditCase& c = GetParam();
  ConsoleRig rig;
  rig.screen.setCursor({5, 1});
  press(rig, c.keys);
  rig.vm.pressKey(kEnter);
  rig.entry.editLine();
  EXPECT_EQ(answerOf(rig), c.answer);
  EXPECT_EQ(rig.vm.rowText(5), c.row);
  EXPECT_TRUE(rig.cursorAt(5, c.cursorColumn));
  EXPECT_EQ(rig.vm.toneFrequencies(), c.tones);
  // An empty queue shows that the editor consumed the whole script and did not stop before the
  // Enter.
  EXPECT_EQ(rig.vm.keysLeft(), 0u);
  EXPECT_FALSE(rig.vm.cursorVisible());
}

// Some literals are split because a hex escape swallows every hex digit after it: "\x0E" "d" is
// two characters, while "\x0Ed" would be the single code 0xED. As a traced case, InsertTwice types
// "ad", steps back to the 'd', and inserts 'b' and then 'c' before it, giving "abcd" with the
// cursor on the 'd' at column 4.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditKeysTest,
    ::testing::Values(
        EditCase{"Typing", {"abc"}, "abc", "abc", 4, {}},
        EditCase{"OverwriteInTheMiddle", {"abc", kLeft, kLeft, "X"}, "aXc", "aXc", 3, {}},
        EditCase{"InsertInTheMiddle", {"abc", kLeft, kLeft, kIns, "X"}, "aXbc", "aXbc", 3, {}},
        EditCase{"InsertAtTheEndAppends", {"ab", kIns, "c"}, "abc", "abc", 4, {}},
        EditCase{"InsertTwice", {"ad", kLeft, kIns, "bc"}, "abcd", "abcd", 4, {}},
        EditCase{
            "InsTwiceIsOverwrite", {"abc", kLeft, kLeft, kIns, kIns, "X"}, "aXc", "aXc", 3, {}},
        EditCase{"BackspaceInTheMiddle", {"abcd", kLeft, kBackspace}, "abd", "abd", 3, {}},
        EditCase{"BackspaceAtTheEnd", {"abc", kBackspace}, "ab", "ab", 3, {}},
        EditCase{"DelInTheMiddle", {"abcd", kLeft, kLeft, kDel}, "abd", "abd", 3, {}},
        EditCase{"EscErases", {"abc", kEsc, "xy"}, "xy", "xy", 3, {}},
        EditCase{"CtrlEndErasesToTheEnd",
                 {"abcdef", kLeft, kLeft, kLeft, kCtrlEnd},
                 "abc",
                 "abc",
                 4,
                 {}},
        EditCase{"CtrlETyped", {"abcdef", kLeft, kLeft, kLeft, "\x05"}, "abc", "abc", 4, {}},
        EditCase{"EndGoesToTheEnd", {"abc", kLeft, kLeft, kEnd, "d"}, "abcd", "abcd", 5, {}},
        EditCase{"CtrlNTypedIsEnd",
                 {"abc", kLeft, kLeft,
                  "\x0E"
                  "d"},
                 "abcd",
                 "abcd",
                 5,
                 {}},
        EditCase{"RightMovesOn", {"abc", kLeft, kLeft, kRight, "X"}, "abX", "abX", 4, {}},
        EditCase{"CtrlRightBracketTypedIsLeft",
                 {"abc",
                  "\x1D"
                  "X"},
                 "abX",
                 "abX",
                 4,
                 {}},
        EditCase{"CtrlHTypedIsBackspace", {"abc", "\x08"}, "ab", "ab", 3, {}},
        EditCase{"CtrlRTypedIsIns",
                 {"ac", kLeft,
                  "\x12"
                  "b"},
                 "abc",
                 "abc",
                 3,
                 {}},
        EditCase{"CtrlPgDnEnters01", {"a", kCtrlPgDn}, "a\x01", "a\x01", 3, {}},
        EditCase{"CtrlGRingsAndTakesNoCell",
                 {"a\x07"
                  "b"},
                 "a\x07"
                 "b",
                 "ab",
                 3,
                 {800}},
        EditCase{"HighCodesAreCharacters", {"\x80\xFF"}, "\x80\xFF", "\x80\xFF", 3, {}},
        EditCase{"LeftAtTheStartDoesNothing", {kLeft, "a"}, "a", "a", 2, {}},
        EditCase{"BackspaceAtTheStartDoesNothing", {kBackspace, "a"}, "a", "a", 2, {}},
        EditCase{"RightAtTheEndDoesNothing", {"ab", kRight}, "ab", "ab", 3, {}},
        EditCase{"DelAtTheEndDoesNothing", {"ab", kDel}, "ab", "ab", 3, {}},
        EditCase{"EnterInTheMiddleTakesTheWholeAnswer",
                 {"hello", kLeft, kLeft, kLeft},
                 "hello",
                 "hello",
                 3,
                 {}}),
    CaseName());

struct RejectCase {
  const char* name;
  KeyPair key;
  friend void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }
};

class RejectedKeyTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(RejectedKeyTest, SoundsTheRejectionAndChangesNothing) {
  ConsoleRig rig;
  rig.screen.setCursor({5, 1});
  // The tested key sits between Left and X so that side effects show. After "abc" and Left the
  // cursor is on the 'c', and X overwrites it to give "abX"; had the key switched to inserting,
  // the answer would be "abXc", and had it moved the cursor, X would land elsewhere.
  press(rig, Keys{"abc", kLeft, GetParam().key, "X", kEnter});
  rig.entry.editLine();
  EXPECT_EQ(answerOf(rig), "abX");
  EXPECT_EQ(rig.vm.rowText(5), "abX");
  EXPECT_EQ(rig.vm.toneFrequencies(), (std::vector<unsigned>{1000, 500}));
  // The second tone follows the first once it has ended.
  ASSERT_EQ(rig.vm.toneLog().size(), 2u);
  EXPECT_EQ(rig.vm.toneLog()[1].tick, rig.vm.toneLog()[0].tick + 32);
}

// EnterWithCode0 has the scan code of Enter but is built as an extended key, and it must not end
// the entry, or the X after it would never arrive. The control codes at the end of the list are
// refused as well, unlike 0x07, which the editor accepts into the answer.
INSTANTIATE_TEST_SUITE_P(
    UselessKeys, RejectedKeyTest,
    ::testing::Values(RejectCase{"Home", platform::extendedKey(scan::kHome)},
                      RejectCase{"Up", platform::extendedKey(scan::kUp)},
                      RejectCase{"Down", platform::extendedKey(scan::kDown)},
                      RejectCase{"CtrlHome", platform::extendedKey(scan::kCtrlHome)},
                      RejectCase{"CtrlLeft", platform::extendedKey(scan::kCtrlLeft)},
                      RejectCase{"CtrlRight", platform::extendedKey(scan::kCtrlRight)},
                      RejectCase{"F1", platform::extendedKey(scan::kF1)},
                      RejectCase{"F10", platform::extendedKey(scan::kF10)},
                      RejectCase{"PgUp", platform::extendedKey(scan::kPgUp)},
                      RejectCase{"PgDn", platform::extendedKey(scan::kPgDn)},
                      RejectCase{"EnterWithCode0", platform::extendedKey(scan::kEnter)},
                      RejectCase{"AltX", platform::extendedKey(0x2D)},
                      RejectCase{"CtrlJ", platform::keyPairFor(0x0A)},
                      RejectCase{"CtrlF", platform::keyPairFor(0x06)},
                      RejectCase{"CtrlB", platform::keyPairFor(0x02)},
                      RejectCase{"CtrlK", platform::keyPairFor(0x0B)},
                      RejectCase{"CtrlL", platform::keyPairFor(0x0C)}),
    CaseName());

TEST(EntryLimitTest, The256thCharacterIsRejected) {
  ConsoleRig rig;
  press(rig, Keys{sampleText(256), kEnter});
  rig.entry.editLine();
  EXPECT_EQ(answerOf(rig), sampleText(255));
  EXPECT_EQ(rig.vm.toneFrequencies(), (std::vector<unsigned>{1000, 500}));
  // The 255 accepted characters fill three rows of 80 and put 15 on row 4, so that row holds the
  // text from offset 240 and the cursor waits at column 16.
  EXPECT_EQ(rig.vm.rowText(4), sampleText(255).substr(240));
  EXPECT_TRUE(rig.cursorAt(4, 16));
}

// The refusal has to come before the tail is shifted in the buffer or redrawn. Two Lefts from 255
// leave the index at 253, which is row 4, column 14 (3 * 80 + 13 characters before it), and the
// refused Z moves neither.
TEST(EntryLimitTest, InsertingIntoAFullAnswerIsRejectedAndLeavesTheScreen) {
  ConsoleRig rig;
  const std::string full = sampleText(255);
  press(rig, Keys{full, kLeft, kLeft, kIns, "Z", kEnter});
  rig.entry.editLine();
  EXPECT_EQ(answerOf(rig), full);
  EXPECT_EQ(rig.entry.answer().index, 253);
  EXPECT_EQ(rig.vm.toneFrequencies(), (std::vector<unsigned>{1000, 500}));
  for (int r = 1; r <= 4; ++r) {
    // Row r starts at offset (r - 1) * 80. On the fourth row substr returns just the 15 characters
    // that remain, which matches rowText because that drops trailing blanks.
    EXPECT_EQ(rig.vm.rowText(r), full.substr(std::size_t(r - 1) * 80, 80)) << r;
  }
  EXPECT_TRUE(rig.cursorAt(4, 14));
}

struct TabCase {
  const char* name;
  friend void PrintTo(const TabCase& c, std::ostream* os) { *os << c.name; }
  std::uint8_t column;
  std::size_t typedBefore;
  // Length of the whole answer, including what was typed before the tab. It must not be smaller
  // than `typedBefore`, since the test subtracts the two as unsigned numbers to get the count of
  // blanks.
  std::size_t length;
  bool rejected;
};

class EntryTabTest : public ::testing::TestWithParam<TabCase> {};

// The editor's tab stops at columns that are multiples of eight, not at 9, 17 and so on as the
// screen's own tab does. From column 58 it enters six blanks, 58 to 63, and from column 64 a full
// eight.
TEST_P(EntryTabTest, EntersBlanksUpToTheNextMultipleOfEight) {
  const TabCase c = GetParam();
  ConsoleRig rig;
  rig.fillRow(5, '.');
  rig.screen.setCursor({5, c.column});
  const std::string before = sampleText(c.typedBefore);
  press(rig, Keys{before, kTabKey, kEnter});
  rig.entry.editLine();
  EXPECT_EQ(answerOf(rig), before + std::string(c.length - c.typedBefore, ' '));
  const std::vector<unsigned> signal{1000, 500};
  EXPECT_EQ(rig.vm.toneFrequencies(), c.rejected ? signal : std::vector<unsigned>{});
}

// With 246 characters typed from column 1 the cursor is at column 7 of its row, so one blank
// reaches the stop at 8 and the answer has 247. With 247 typed it is at column 8 and needs eight
// blanks; that would make 255, and the tab is refused whole, although typing single characters may
// fill the answer to 255.
INSTANTIATE_TEST_SUITE_P(Columns, EntryTabTest,
                         ::testing::Values(TabCase{"FromColumn58", 58, 0, 6, false},
                                           TabCase{"FromColumn64", 64, 0, 8, false},
                                           TabCase{"FromColumn1", 1, 0, 7, false},
                                           TabCase{"EndingAt247", 1, 246, 247, false},
                                           TabCase{"ReachingExactly255", 1, 247, 247, true},
                                           TabCase{"Beyond255", 1, 249, 249, true}),
                         CaseName());

TEST(EntryTabTest, TheBlanksOverwriteTheCellsUpToTheStop) {
  ConsoleRig rig;
  rig.fillRow(5, '.');
  rig.screen.setCursor({5, 58});
  press(rig, Keys{kTabKey, "x", kEnter});
  rig.entry.editLine();
  // Column 57 keeps its dot, the six blanks cover 58 to 63, the x lands on the stop at 64, and the
  // dot at 65 shows that nothing was written past it.
  EXPECT_EQ(rig.cells(5, 57, 65), ".      x.");
  EXPECT_TRUE(rig.cursorAt(5, 65));
}

TEST(EntryCursorTest, VisibleOnlyWhileWaitingAndTallerWhileInserting) {
  ConsoleRig rig;
  struct Seen {
    bool visible;
    std::uint8_t startLine;
  };
  std::vector<Seen> seen;
  // Runs on ticks delivered inside a key read, so it samples the cursor at the moment the editor
  // is waiting for a key.
  rig.frame.onTick = [&] { seen.push_back({rig.vm.cursorVisible(), rig.vm.cursorStartLine()}); };
  press(rig, Keys{"ab", kLeft, kIns, "X", kEnter});
  // One tick for each of the six reads: a, b, Left, Ins, X and Enter. The shape changes after Ins
  // has been read, so the fourth sample still has the overwrite shape and the fifth is the first
  // with the insert shape.
  for (std::size_t nth = 1; nth <= 6; ++nth) {
    rig.vm.deliverAt(platform::Call::KeyRead, nth, platform::Event::TimerTick);
  }
  rig.entry.editLine();
  ASSERT_EQ(seen.size(), 6u);
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i].visible) << i;
  EXPECT_EQ(seen[3].startLine, 6);  // reading Ins
  EXPECT_EQ(seen[4].startLine, 4);  // reading X, inserting
  EXPECT_EQ(seen[5].startLine, 4);  // reading Enter
  EXPECT_FALSE(rig.vm.cursorVisible());
  EXPECT_FALSE(rig.entry.insertMode());
  EXPECT_EQ(answerOf(rig), "aXb");
}

TEST(EntryModeTest, TheNextEntryBeginsInOverwriteMode) {
  ConsoleRig rig;
  press(rig, Keys{"abc", kLeft, kLeft, kIns, "X", kEnter});
  rig.entry.editLine();
  EXPECT_EQ(answerOf(rig), "aXbc");
  std::vector<std::uint8_t> shapes;
  rig.frame.onTick = [&] { shapes.push_back(rig.vm.cursorStartLine()); };
  // The count runs from this request, not from the start of the rig: the first entry has already
  // read its keys, and 1 still means the next read.
  rig.vm.deliverAt(platform::Call::KeyRead, 1, platform::Event::TimerTick);
  rig.screen.setCursor({3, 1});
  press(rig, Keys{"abc", kEnter});
  rig.entry.editLine();
  // The shape is what proves the mode, because typing "abc" into an empty answer gives the same
  // text whether inserting or overwriting.
  EXPECT_EQ(shapes, (std::vector<std::uint8_t>{6}));
  EXPECT_EQ(answerOf(rig), "abc");
}

// Eighty characters fill row 5 and leave the cursor at the start of row 6, so the Lefts must step
// back over the row boundary to reach column 1. Inserting Z then pushes the last letter, a 'b', to
// row 6, column 1, and the end of the answer to column 2.
TEST(EntryWrapTest, InsertingMovesTheRestAcrossTheRowEnd) {
  ConsoleRig rig;
  rig.screen.setCursor({5, 1});
  Keys keys{sampleText(80)};
  for (int i = 0; i < 80; ++i) keys.pairs.push_back(kLeft);
  keys.pairs.push_back(kIns);
  keys.pairs.push_back(platform::keyPairFor('Z'));
  keys.pairs.push_back(kEnter);
  press(rig, keys);
  rig.entry.editLine();
  const std::string expected = "Z" + sampleText(80);
  EXPECT_EQ(answerOf(rig), expected);
  EXPECT_EQ(rig.vm.rowCodes(5), expected.substr(0, 80));
  EXPECT_EQ(rig.vm.rowText(6), expected.substr(80));
  EXPECT_TRUE(rig.cursorAt(5, 2));
  EXPECT_EQ(rig.entry.answer().endPosition, (ScreenPosition{6, 2}));
}

// Of the 81 characters one is on row 6, and two Lefts lead to row 5, column 80. One Del leaves 80
// characters, whose end is row 6, column 1, not a column 81 on row 5. A second Del leaves 79, so
// End goes to column 80, where Z fills the row.
TEST(EntryWrapTest, DeletingMovesTheEndBackOverTheRowStart) {
  ConsoleRig rig;
  rig.screen.setCursor({5, 1});
  const std::string typed = sampleText(81);
  press(rig, Keys{typed, kLeft, kLeft, kDel});
  rig.vm.pressKey(kEnter);
  rig.entry.editLine();
  EXPECT_EQ(rig.entry.answer().endPosition, (ScreenPosition{6, 1}));

  rig.screen.setCursor({5, 1});
  press(rig, Keys{typed, kLeft, kLeft, kDel, kDel, kEnd, "Z", kEnter});
  rig.entry.editLine();
  EXPECT_EQ(answerOf(rig), typed.substr(0, 79) + "Z");
  EXPECT_EQ(rig.vm.rowCodes(5), typed.substr(0, 79) + "Z");
  EXPECT_EQ(rig.vm.rowText(6), "");
  EXPECT_TRUE(rig.cursorAt(6, 1));
}

// The 80th character completes row 24 and scrolls, which carries the answer's start up to row 23.
// Esc must erase from that moved start; beginning at row 24 would leave the first 80 characters
// standing.
TEST(EntryScrollTest, EscAfterAScrollErasesFromTheAnswersFirstCharacter) {
  ConsoleRig rig;
  rig.fillRow(23, 'm');
  rig.screen.setCursor({24, 1});
  press(rig, Keys{sampleText(90), kEsc, "ok", kEnter});
  rig.entry.editLine();
  EXPECT_EQ(answerOf(rig), "ok");
  EXPECT_EQ(rig.vm.rowCodes(22), std::string(80, 'm'));
  EXPECT_EQ(rig.vm.rowText(23), "ok");
  EXPECT_EQ(rig.vm.rowText(24), "");
  EXPECT_EQ(rig.entry.answer().startPosition, (ScreenPosition{23, 1}));
  EXPECT_TRUE(rig.cursorAt(23, 3));
}

// Ten Lefts from offset 79 lead to offset 69. The Z makes 80 characters, so rewriting the tail
// fills row 24 and scrolls while the editor still has to return to the place after Z. That place
// must move up with the text, to row 23, column 71.
TEST(EntryScrollTest, AnInsertionThatScrollsComesBackToTheInsertedCharacter) {
  ConsoleRig rig;
  rig.screen.setCursor({24, 1});
  const std::string typed = sampleText(79);
  Keys keys{typed};
  for (int i = 0; i < 10; ++i) keys.pairs.push_back(kLeft);
  keys.pairs.push_back(kIns);
  keys.pairs.push_back(platform::keyPairFor('Z'));
  keys.pairs.push_back(kEnter);
  press(rig, keys);
  rig.entry.editLine();
  const std::string expected = typed.substr(0, 69) + "Z" + typed.substr(69);
  EXPECT_EQ(answerOf(rig), expected);
  EXPECT_EQ(rig.vm.rowCodes(23), expected);
  EXPECT_EQ(rig.vm.rowText(24), "");
  EXPECT_TRUE(rig.cursorAt(23, 71));
}

TEST(EntryScrollTest, ScrollsOutsideAnEntryLeaveItsPositionsAlone) {
  ConsoleRig rig;
  rig.screen.setCursor({10, 1});
  press(rig, Keys{"ab", kEnter});
  rig.entry.editLine();
  rig.screen.setCursor({24, 1});
  rig.screen.endScreenLine();
  // The row would read 9 if the positions of a finished entry still followed the scroll.
  EXPECT_EQ(rig.entry.answer().startPosition, (ScreenPosition{10, 1}));
}

class EntryBreakTest : public ::testing::TestWithParam<bool> {};

// The parameter chooses between the break key and a typed 0x03. Ins comes earlier in the script so
// that insert mode is on when the entry is abandoned, which shows that leaving by exception also
// resets it.
TEST_P(EntryBreakTest, CtrlBreakAndCtrlCEndTheProgramAtThePrompt) {
  const bool breakKey = GetParam();
  ConsoleRig rig;
  press(rig, Keys{"ab", kLeft, kIns});
  if (breakKey) {
    rig.vm.pressBreak();
  } else {
    rig.vm.pressKey(platform::keyPairFor(0x03));
  }
  rig.vm.type("never read");
  EXPECT_THROW(rig.entry.promptForLine("File", kNoQuestionMark), BreakTermination);
  EXPECT_FALSE(rig.entry.insertMode());
  EXPECT_FALSE(rig.breakFlag.pending());
  // The ten characters of "never read" are all still queued, so no key was taken after the break.
  EXPECT_EQ(rig.vm.keysLeft(), 10u);
}

INSTANTIATE_TEST_SUITE_P(BothKeys, EntryBreakTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test) {
                           return std::string(test.param ? "CtrlBreak" : "CtrlC");
                         });

struct PromptCase {
  const char* name;
  std::uint8_t flags;
  std::string row;
  int cursorRow;
  int cursorColumn;
  friend void PrintTo(const PromptCase& c, std::ostream* os) { *os << "flags " << int{c.flags}; }
};

class PromptTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptTest, WritesThePromptAndEndsTheLineAsTheFlagsSay) {
  const PromptCase c = GetParam();
  ConsoleRig rig;
  struct Elsewhere final : PrintTarget {
    PrintPosition printPosition() const override { return {80, 0}; }
    void printItem(Bytes, ItemEnd) override {}
  } elsewhere;
  // Makes another target current first, so that the check below shows the prompt itself turning
  // printing back to the screen.
  rig.printing.beginPrint(elsewhere);
  rig.screen.setCursor({3, 1});
  rig.vm.type("abc\r");
  rig.entry.promptForLine("Name", c.flags);
  EXPECT_EQ(rig.printing.currentTarget(), &rig.screen);
  EXPECT_EQ(rig.vm.rowText(3), c.row);
  EXPECT_TRUE(rig.cursorAt(c.cursorRow, c.cursorColumn));
  // "Name" fills columns 1 to 4, so the answer starts at 5, or at 7 once the question mark and its
  // blank are added.
  EXPECT_EQ(
      rig.entry.answer().startPosition,
      (ScreenPosition{3, static_cast<std::uint8_t>((c.flags & kNoQuestionMark) != 0 ? 5 : 7)}));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PromptTest,
    ::testing::Values(PromptCase{"NoFlags", 0, "Name? abc", 4, 1},
                      PromptCase{"NoQuestionMark", kNoQuestionMark, "Nameabc", 4, 1},
                      PromptCase{"StayOnLine", kStayOnLine, "Name? abc", 3, 10},
                      PromptCase{"StayOnLineNoQuestionMark", kStayOnLine | kNoQuestionMark,
                                 "Nameabc", 3, 8}),
    test_names::CaseName());

// Six characters fit in columns 75 to 80 and four go on to row 4. An ordinary printed text that
// does not fit moves to the next row whole, as "abcd" from column 78 does in the screen call
// tests.
TEST(PromptTest, ThePromptWrapsAtTheRightEdgeWithoutAFit) {
  ConsoleRig rig;
  rig.screen.setCursor({3, 75});
  rig.vm.type("\r");
  rig.entry.promptForLine("0123456789", kNoQuestionMark);
  EXPECT_EQ(rig.cells(3, 75, 80), "012345");
  EXPECT_EQ(rig.vm.rowText(4), "6789");
  EXPECT_TRUE(rig.cursorAt(5, 1));
}

// The answer covers row 5 and 20 cells of row 6. Thirty Lefts from offset 100 lead to offset 70 on
// row 5, so the line end goes to the start of row 6, on top of the answer's second row, and leaves
// those cells as they are.
TEST(PromptTest, TheLineEndStartsFromTheCursorsRowNotTheAnswersEnd) {
  ConsoleRig rig;
  rig.screen.setCursor({5, 1});
  Keys keys{sampleText(100)};
  for (int i = 0; i < 30; ++i) keys.pairs.push_back(kLeft);
  keys.pairs.push_back(kEnter);
  press(rig, keys);
  rig.entry.promptForLine("", kNoQuestionMark);
  EXPECT_EQ(answerOf(rig), sampleText(100));
  EXPECT_TRUE(rig.cursorAt(6, 1));
  EXPECT_EQ(rig.vm.rowText(6), sampleText(100).substr(80));
}

}  // namespace
}  // namespace tarvelin::test

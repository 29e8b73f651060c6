// Cutting the answer into text items, "?Redo from start", and errors raised while doing it.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "console_rig.h"

namespace tarvelin::test {
namespace {

// With kNoQuestionMark the prompt appears exactly as given. Without that flag "? " follows it, as
// "Two" becomes "Two? " further down.
constexpr std::string_view kPrompt = "File:";

struct OneItemCase {
  const char* name;
  friend void PrintTo(const OneItemCase& c, std::ostream* os) { *os << c.name; }
  // The keys of the answer without the Enter that ends it, which the test adds.
  std::string typed;
  std::string item;  // unused when the answer must be asked again
  bool redo;
};

class OneItemTest : public ::testing::TestWithParam<OneItemCase> {};

TEST_P(OneItemTest, TakesTheItemOrAsksAgain) {
  const OneItemCase c = GetParam();
  ConsoleRig rig;
  rig.vm.type(c.typed + "\r");
  // The second answer is queued only when the first must be refused. Together with the check for
  // leftover keys at the end, this shows that the prompt was made exactly as often as expected.
  if (c.redo) rig.vm.type("ok\r");
  rig.entry.promptForLine(kPrompt, kNoQuestionMark);
  // Asking again happens inside this call, so once it returns the items are ready to be taken.
  rig.entry.splitAnswer(1);
  // Starts with a text of its own, so that an empty item must really replace it and cannot pass by
  // leaving it alone.
  TextValue item = rig.storage.make("untouched");
  rig.entry.takeTextItem(item);

  std::string shown = std::string(kPrompt) + c.typed;
  // rowText drops trailing blanks, so the expected row has to lose them too: typing three blanks
  // shows just "File:". The prompt ends in a colon, so there is always a character to find.
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(rig.vm.rowText(1), shown);
  if (c.redo) {
    EXPECT_EQ(item.toString(), "ok");
    EXPECT_EQ(rig.vm.rowText(2), "?Redo from start");
    EXPECT_EQ(rig.vm.rowText(3), "File:ok");
    EXPECT_TRUE(rig.cursorAt(4, 1));
  } else {
    EXPECT_EQ(item.toString(), c.item);
    EXPECT_EQ(rig.vm.rowText(2), "");
    EXPECT_TRUE(rig.cursorAt(2, 1));
  }
  EXPECT_EQ(rig.vm.keysLeft(), 0u);
}

// Blanks around an item are dropped, and quotes protect the blanks and commas inside them. A
// missing closing quote is accepted, and a quote that is not at the start is an ordinary
// character. After a closing quote only blanks may follow. A trailing comma starts a second, empty
// item, which is one too many here.
INSTANTIATE_TEST_SUITE_P(
    Answers, OneItemTest,
    ::testing::Values(OneItemCase{"Empty", "", "", false},
                      OneItemCase{"BlanksAroundAreDropped", "  my file  ", "my file", false},
                      OneItemCase{"CommaUnquoted", "a,b", "", true},
                      OneItemCase{"CommaQuoted", "\"a,b\"", "a,b", false},
                      OneItemCase{"SomethingAfterTheQuotes", "\"abc\" x", "", true},
                      OneItemCase{"BlanksAfterTheQuotes", " \"abc\"  ", "abc", false},
                      OneItemCase{"BlanksInsideTheQuotesStay", "\" a b \"", " a b ", false},
                      OneItemCase{"NoClosingQuote", "\"abc", "abc", false},
                      OneItemCase{"QuoteInsideStays", "ab\"c", "ab\"c", false},
                      OneItemCase{"OnlyBlanks", "   ", "", false},
                      OneItemCase{"TwoQuotes", "\"\"", "", false},
                      OneItemCase{"OneQuote", "\"", "", false},
                      OneItemCase{"TrailingComma", "x ,", "", true},
                      OneItemCase{"DriveAndName", "b:list.bas", "b:list.bas", false}),
    CaseName());

struct TwoItemCase {
  const char* name;
  friend void PrintTo(const TwoItemCase& c, std::ostream* os) { *os << c.name; }
  std::string typed;
  std::string first;
  std::string second;
  bool redo;
};

class TwoItemTest : public ::testing::TestWithParam<TwoItemCase> {};

TEST_P(TwoItemTest, CutsAtTheCommaAndWantsExactlyTwo) {
  const TwoItemCase c = GetParam();
  ConsoleRig rig;
  rig.vm.type(c.typed + "\r");
  // Differs from the typed answers, so items left over from the refused answer would be noticed.
  if (c.redo) rig.vm.type("p,q\r");
  rig.entry.promptForLine("Two", 0);
  rig.entry.splitAnswer(2);
  TextValue first;
  TextValue second;
  rig.entry.takeTextItem(first);
  rig.entry.takeTextItem(second);
  EXPECT_EQ(first.toString(), c.redo ? "p" : c.first);
  EXPECT_EQ(second.toString(), c.redo ? "q" : c.second);
  EXPECT_EQ(rig.vm.rowText(2), c.redo ? "?Redo from start" : "");
  if (c.redo) {
    EXPECT_EQ(rig.vm.rowText(3), "Two? p,q");
  }
}

// A comma makes two items even when one side of it is empty, so "a," and ",b" are accepted. One
// item or three are refused, and so is a second quoted text that follows the first without a
// comma.
INSTANTIATE_TEST_SUITE_P(
    Answers, TwoItemTest,
    ::testing::Values(TwoItemCase{"Plain", "a,b", "a", "b", false},
                      TwoItemCase{"Blanks", " a , b ", "a", "b", false},
                      TwoItemCase{"QuotedFirst", "\"x,y\",z", "x,y", "z", false},
                      TwoItemCase{"QuotedBoth", "\"x\" , \"y\"", "x", "y", false},
                      TwoItemCase{"EmptySecond", "a,", "a", "", false},
                      TwoItemCase{"EmptyFirst", ",b", "", "b", false},
                      TwoItemCase{"TooFew", "a", "", "", true},
                      TwoItemCase{"TooMany", "a,b,c", "", "", true},
                      TwoItemCase{"NoCommaAfterQuotes", "\"a\"\"b\"", "", "", true}),
    CaseName());

TEST(RedoTest, AsksAgainWithTheSamePromptAndFlagsAsOftenAsNeeded) {
  ConsoleRig rig;
  // Three answers in a row are refused, two for a comma and one for text after the closing quote,
  // before the fourth is accepted.
  rig.vm.type("a,b\r\"c\" d\re,f\rgood\r");
  rig.entry.promptForLine("Name", kStayOnLine);
  rig.entry.splitAnswer(1);
  TextValue item;
  rig.entry.takeTextItem(item);
  EXPECT_EQ(item.toString(), "good");
  // The answer keeps the cursor on its row, so the message follows it there.
  EXPECT_EQ(rig.vm.rowText(1), "Name? a,b?Redo from start");
  EXPECT_EQ(rig.vm.rowText(2), "Name? \"c\" d?Redo from start");
  EXPECT_EQ(rig.vm.rowText(3), "Name? e,f?Redo from start");
  EXPECT_EQ(rig.vm.rowText(4), "Name? good");
  // "Name? good" is ten characters long, and with kStayOnLine the cursor stays right behind it.
  EXPECT_TRUE(rig.cursorAt(4, 11));
}

TEST(RedoTest, ThePromptTextIsKeptEvenWhenItsStorageIsReused) {
  ConsoleRig rig;
  rig.vm.type("a,b\rok\r");
  {
    // The value lives only in this block, so its storage is free again before the prompt is needed
    // a second time.
    const TextValue prompt = rig.storage.make("Asked");
    rig.entry.promptForLine(prompt.bytes(), kNoQuestionMark);
  }
  // Has the same length as the prompt, so a prompt that was only referred to could now read
  // "XXXXX". The answer with its comma then forces the prompt to be shown again.
  const TextValue other = rig.storage.make("XXXXX");
  rig.entry.splitAnswer(1);
  EXPECT_EQ(rig.vm.rowText(3), "Askedok");
}

TEST(SplitErrorTest, FullTextStorageGivesOverflowAndAnotherTry) {
  ConsoleRig rig(3, 512);
  // The second answer is empty on purpose: the storage is still full when it is cut, and an empty
  // item succeeds even then, which ends the asking.
  rig.vm.type("abc\r\r");
  rig.entry.promptForLine(kPrompt, kNoQuestionMark);
  // Filled after the answer was read, so that it is the cutting that fails. The values must be
  // kept until the end of the test, as letting them go would free the storage again.
  const std::vector<TextValue> filler = rig.fillStorage();
  rig.entry.splitAnswer(1);
  TextValue item = rig.storage.make("");
  rig.entry.takeTextItem(item);
  EXPECT_TRUE(item.empty());
  EXPECT_EQ(rig.vm.rowText(1), "File:abc");
  EXPECT_EQ(rig.vm.rowText(2), "Overflow");
  EXPECT_EQ(rig.vm.rowText(3), "?Redo from start");
  EXPECT_EQ(rig.vm.rowText(4), "File:");
  EXPECT_TRUE(rig.cursorAt(5, 1));
}

TEST(SplitErrorTest, AnErrorWhileAskingAgainIsTreatedTheSameWay) {
  ConsoleRig rig;
  rig.vm.type("a,b\rxy\r");
  rig.entry.promptForLine(kPrompt, kNoQuestionMark);
  // The failure comes as the second answer's "y" is read, which stays typed.
  rig.vm.deliverAt(platform::Call::KeyRead, 2, platform::Event::CriticalError, 2);
  // The comma refuses the first answer. The second fails after its "x", and the "y" and Enter
  // still queued become the third answer, which is accepted.
  rig.entry.splitAnswer(1);
  TextValue item;
  rig.entry.takeTextItem(item);
  EXPECT_EQ(item.toString(), "y");
  EXPECT_EQ(rig.vm.rowText(2), "?Redo from start");
  // The error text follows the "x" already shown, on the same row, and the redo message then has
  // the next row to itself.
  EXPECT_EQ(rig.vm.rowText(3), "File:xOverflow");
  EXPECT_EQ(rig.vm.rowText(4), "?Redo from start");
  EXPECT_EQ(rig.vm.rowText(5), "File:y");
}

TEST(TakeTextItemTest, HandsOutTheItemsInOrderAndThenNoMore) {
  ConsoleRig rig;
  rig.vm.type("one,two,three\r");
  rig.entry.promptForLine("", kNoQuestionMark);
  // The number given here is the number of items that can be taken afterwards.
  rig.entry.splitAnswer(3);
  std::vector<std::string> taken;
  for (int i = 0; i < 3; ++i) {
    TextValue v;
    rig.entry.takeTextItem(v);
    taken.push_back(v.toString());
  }
  EXPECT_EQ(taken, (std::vector<std::string>{"one", "two", "three"}));
  TextValue extra;
  // Taking more items than were split is a mistake of the caller, so it raises a logic_error and
  // not one of the RuntimeErrors.
  EXPECT_THROW(rig.entry.takeTextItem(extra), std::logic_error);
}

}  // namespace
}  // namespace tarvelin::test

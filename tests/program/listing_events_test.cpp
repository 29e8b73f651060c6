// The Driver's listing events and the answers given to its prompt whole, on the test machine:
// what a scripted run hears comes from the steps themselves, so a file that draws an error
// line or a progress text of its own passes for nothing; and a given answer is the name as it
// is, whatever bytes it holds.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "platform/listing_events.h"
#include "program/program.h"
#include "virtual/virtual_machine.h"

namespace tarvelin::testing {
namespace {

using platform::ListingEnd;
using platform::VirtualMachine;

std::string textOf(Bytes bytes) {
  return {bytes.begin(), bytes.end()};
}

// Writes down every event as one line, gives its answers whole, and presses a key for each
// error screen, as the scripted run does.
class Script final : public platform::ListingEvents, public platform::GivenAnswers {
 public:
  Script(VirtualMachine& vm, std::vector<std::string> answers) : vm_(vm) {
    for (std::string& answer : answers) answers_.push_back(std::move(answer));
  }

  void listingBegan(Bytes name) override {
    heard.push_back("began " + textOf(name));
    promptRow = vm_.rowText(kPromptRow);
  }
  void lineShown(Bytes lineNumber) override { heard.push_back("line " + textOf(lineNumber)); }
  void listingEnded(ListingEnd end) override {
    heard.push_back(end == ListingEnd::Finished ? "finished" : "stopped");
  }
  void errorScreenShown(std::uint8_t code) override {
    heard.push_back("error " + std::to_string(code));
    vm_.pressKey('q');
  }
  void promptWaits() override { heard.push_back("prompt"); }

  std::optional<Bytes> takeGivenAnswer() override {
    if (answers_.empty()) return std::nullopt;
    current_ = std::move(answers_.front());
    answers_.pop_front();
    return bytesOf(current_);
  }

  std::vector<std::string> heard;
  // The prompt's row as the listing began: the prompt and the answer after it.
  std::string promptRow;

 private:
  static constexpr int kPromptRow = 16;
  VirtualMachine& vm_;
  std::deque<std::string> answers_;
  std::string current_;
};

class ListingEventsTest : public ::testing::Test {
 protected:
  ExitKind run(std::vector<std::string> answers) {
    script = std::make_unique<Script>(vm, std::move(answers));
    program = std::make_unique<Program>(vm, RuntimeOptions{}, *script, script.get());
    return program->run();
  }

  VirtualMachine vm{3};
  std::unique_ptr<Script> script;
  std::unique_ptr<Program> program;
};

// Fifteen cursor-left bytes bring the cursor back over "Printing line #", and a tab stands
// for the blank that would end the line's number.
std::string drawnOverTheStatusRow(std::string_view text) {
  return std::string(15, '\x1d') + std::string(text) + " REM\r\n";
}

TEST_F(ListingEventsTest, EachStepIsToldAndAFileThatDrawsAnErrorLinePassesForNothing) {
  const std::string fake = drawnOverTheStatusRow("Error\t99999999999999999999") +
                           drawnOverTheStatusRow("Error\t53  Please correct and press enter.");
  vm.addFile("FAKE.BAS", "10 REM\r\n" + fake + "\x1a");
  vm.addFile("HELLO.BAS", "10 PRINT\r\n20 END\r\n\x1a");
  EXPECT_EQ(run({"FAKE.BAS", "NOPE.BAS", "HELLO.BAS", ""}), ExitKind::Normal);
  const std::string fakeFirst = std::string(15, '\x1d') + "Error\t99999999999999999999 ";
  const std::string fakeSecond = std::string(15, '\x1d') + "Error\t53 ";
  const std::vector<std::string> expected{"prompt",
                                          "began FAKE.BAS",
                                          "line 10 ",
                                          "line " + fakeFirst,
                                          "line " + fakeSecond,
                                          "finished",
                                          "prompt",
                                          "began NOPE.BAS",
                                          "error 53",
                                          "prompt",
                                          "began HELLO.BAS",
                                          "line 10 ",
                                          "line 20 ",
                                          "finished",
                                          "prompt"};
  EXPECT_EQ(script->heard, expected);
  EXPECT_EQ(vm.printed(),
            "\x0f"
            "10 REM\r\n" +
                fake +
                "\x0c"
                "\x0f"
                "\x0f"
                "10 PRINT\r\n20 END\r\n\x0c");
}

TEST_F(ListingEventsTest, TheAbortKeyEndsTheListingAsStopped) {
  vm.addFile("HELLO.BAS", "10 PRINT\r\n20 END\r\n30 REM\r\n\x1a");
  vm.onKeyTest([this] {
    if (!vm.cursorVisible() && vm.keysLeft() == 0 && script->heard.back() == "line 10 ") {
      vm.pressKey('x');
    }
  });
  EXPECT_EQ(run({"HELLO.BAS", ""}), ExitKind::Normal);
  const std::vector<std::string> expected{"prompt", "began HELLO.BAS", "line 10 ", "stopped",
                                          "prompt"};
  EXPECT_EQ(script->heard, expected);
  EXPECT_EQ(vm.printed(),
            "\x0f"
            "10 PRINT\r\n\x0c");
}

struct GivenCase {
  const char* label;
  std::string answer;
};

std::ostream& operator<<(std::ostream& out, const GivenCase& c) {
  return out << c.label;
}

class GivenAnswerTest : public ListingEventsTest,
                        public ::testing::WithParamInterface<GivenCase> {};

// No byte of a given answer edits, ends or breaks the entry, and the item rules of a typed
// answer do not apply: the name the listing begins with is the answer, byte for byte, and it
// stands after the prompt as typing it would have put it there.
TEST_P(GivenAnswerTest, IsTheNameWholeAndShownAfterThePrompt) {
  const std::string& answer = GetParam().answer;
  EXPECT_EQ(run({answer, ""}), ExitKind::Normal);
  ASSERT_GE(script->heard.size(), 3u);
  EXPECT_EQ(script->heard[1], "began " + answer);
  // The row holds its first 80 characters; a longer answer goes on on the next row.
  std::string shown = (std::string(kFileNamePrompt) + answer).substr(0, 80);
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(script->promptRow, shown);
  // The listing went on to its end or its error screen, and the program to its end: nothing
  // in the answer broke it off.
  EXPECT_TRUE(script->heard[2] == "finished" || script->heard[2].starts_with("error "))
      << script->heard[2];
}

INSTANTIATE_TEST_SUITE_P(Answers, GivenAnswerTest,
                         ::testing::Values(GivenCase{"CommaInside", "A,B.BAS"},
                                           GivenCase{"QuoteFirst", "\"Q.BAS"},
                                           GivenCase{"QuotesAround", "\"A B\""},
                                           GivenCase{"LeadingAndTrailingBlanks", "  SPACED.BAS  "},
                                           GivenCase{"HighBytes", "\xe9t\xe9.bas"},
                                           GivenCase{"EditingKeysInside", "M\x03\x1b\x08\x7fN.BAS"},
                                           GivenCase{"Longest", std::string(255, 'L')}),
                         [](const ::testing::TestParamInfo<GivenCase>& test) {
                           return std::string(test.param.label);
                         });

TEST_F(ListingEventsTest, WithoutAGivenAnswerThePromptReadsTheKeyboard) {
  vm.addFile("HELLO.BAS", "10 REM\r\n\x1a");
  vm.onKeyTest([this] {
    if (vm.cursorVisible() && vm.keysLeft() == 0) {
      vm.type(script->heard.size() < 3 ? "\"HELLO.BAS\"" : "");
      vm.pressKey('\r');
    }
  });
  EXPECT_EQ(run({}), ExitKind::Normal);
  ASSERT_GE(script->heard.size(), 2u);
  EXPECT_EQ(script->heard[1], "began HELLO.BAS") << "the typed answer's item rules apply";
}

}  // namespace
}  // namespace tarvelin::testing

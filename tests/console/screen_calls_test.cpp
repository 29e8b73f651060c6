// The calls the screen makes of the display: where it sends the cursor, and which runs of
// cells it writes, for each way of writing.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "case_names.h"
#include "console_rig.h"

namespace tarvelin::test {
namespace {

// A display that keeps nothing but a line for each call that moves the cursor or writes
// cells; rows and columns as the display counts them, from 0.
class CallLog final : public platform::Video {
 public:
  std::uint8_t readVideoMode() override { return 3; }
  void setVideoMode(std::uint8_t) override {}
  void setCursorShape(std::uint8_t, std::uint8_t) override {}
  void setCursorPosition(std::uint8_t row, std::uint8_t column) override {
    calls.push_back("cursor " + std::to_string(row) + "," + std::to_string(column));
  }
  void scrollUp(std::uint8_t lines, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                std::uint8_t) override {
    calls.push_back("scroll " + std::to_string(lines));
  }
  void writeCharRun(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> codes,
                    std::uint8_t attribute) override {
    calls.push_back("run " + std::to_string(row) + "," + std::to_string(column) + " " +
                    std::string(codes.begin(), codes.end()) + " " + std::to_string(attribute));
  }

  std::vector<std::string> calls;
};

struct CallsCase {
  const char* name;
  ScreenPosition start;
  std::function<void(TextScreen&, Printing&)> write;
  std::vector<std::string> calls;  // after the one that puts the cursor at `start`
  friend void PrintTo(const CallsCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenCallsTest : public ::testing::TestWithParam<CallsCase> {};

TEST_P(ScreenCallsTest, SendsTheCursorAndWritesTheRunsOfEachWayOfWriting) {
  const CallsCase& c = GetParam();
  ConsoleRig rig;
  CallLog display;
  TextScreen screen(display, rig.tones, rig.printing);
  screen.setCursor(c.start);
  display.calls.clear();
  c.write(screen, rig.printing);
  EXPECT_EQ(display.calls, c.calls);
}

using Writing = std::function<void(TextScreen&, Printing&)>;

// The listing's progress line, as the program prints it for each line.
void printProgress(TextScreen& screen, Printing& printing) {
  screen.locateCursor(20, 15);
  screen.beginScreenPrint();
  printing.printText(bytesOf("Printing line #"), ItemEnd::Stay);
  printing.printText(bytesOf("1230 "), ItemEnd::LineEnd);
}

// A print of one text on the screen; the empty text with LineEnd is the line end alone.
Writing printed(const char* text, ItemEnd end) {
  return [text, end](TextScreen& screen, Printing& printing) {
    screen.beginScreenPrint();
    printing.printText(bytesOf(text), end);
  };
}

Writing written(const char* text) {
  return [text](TextScreen& screen, Printing&) { screen.writeScreenText(text); };
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ScreenCallsTest,
    ::testing::Values(
        // Each text of the line is one run; the cursor goes out where the line starts and
        // where the line end leaves it, and not between the two texts.
        CallsCase{
            "ProgressLine",
            {1, 1},
            printProgress,
            {"cursor 19,14", "run 19,14 Printing line # 7", "run 19,29 1230  7", "cursor 20,0"}},
        CallsCase{"TextAcrossTheRowEnd",
                  {5, 75},
                  written("abcdefghij"),
                  {"run 4,74 abcdef 7", "run 5,0 ghij 7"}},
        CallsCase{"ActionBetweenRuns", {3, 1}, written("ab\rcd"), {"run 2,0 ab 7", "run 3,0 cd 7"}},
        CallsCase{"ActionAtTheEnd", {3, 1}, written("ab\x1d"), {"run 2,0 ab 7", "cursor 2,1"}},
        CallsCase{"TabToTheRowEnd",
                  {7, 78},
                  written("a\tb"),
                  {"run 6,77 a 7", "run 6,78    7", "run 7,0 b 7"}},
        CallsCase{"FillsTheRowThenALineEnd",
                  {5, 75},
                  printed("abcdef", ItemEnd::LineEnd),
                  {"run 4,74 abcdef 7", "cursor 6,0"}},
        CallsCase{"FittedOntoTheNextRow",
                  {5, 78},
                  printed("abcd", ItemEnd::Stay),
                  {"cursor 5,0", "run 5,0 abcd 7"}},
        CallsCase{"ScrollsAtTheEndOfRow24",
                  {24, 79},
                  written("xy"),
                  {"run 23,78 xy 7", "scroll 1", "cursor 23,0"}},
        CallsCase{"EmptyTextWithALineEnd", {9, 9}, printed("", ItemEnd::LineEnd), {"cursor 9,0"}}),
    CaseName());

}  // namespace
}  // namespace tarvelin::test

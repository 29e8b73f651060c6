// A listing from start to end in the real program in a real terminal: the file typed at the
// prompt, the bytes on the default capture-file printer, the error line, and the way back to
// the start-up screen.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "tmux_pane.h"

namespace tarvelin::host {
namespace {

using testing::TmuxPane;

std::string rowOf(const std::vector<std::string>& rows, std::size_t index) {
  return index < rows.size() ? rows[index] : std::string();
}

std::string promptRow(std::string_view answer = "") {
  std::string row(kFileNamePrompt);
  if (answer.empty()) return row.substr(0, row.find_last_not_of(' ') + 1);
  return row + std::string(answer);
}

// The start-up screen stands whole with an empty answer waiting.
bool waitForFreshPrompt(TmuxPane& pane) {
  return pane.waitFor([](const std::vector<std::string>& rows) {
    for (std::size_t r = 0; r < kStartupLines.size(); ++r) {
      if (rowOf(rows, r) != kStartupLines[r]) return false;
    }
    return rowOf(rows, 15) == promptRow() && rowOf(rows, 19).empty();
  });
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ListingEndToEnd, AFileListedToTheCapturePrinterComesBackToTheStartupScreen) {
  TmuxPane pane(80, 25);
  const std::string longLine = "30 REM " + std::string(140, '=');
  writeFile(pane.directory() + "/prog.bas",
            "10 PRINT \"HELLO\"\r\n20 GOTO 10\r\n" + longLine + "\r\n\x1a");
  ASSERT_TRUE(waitForFreshPrompt(pane)) << pane.picture();

  pane.type("PROG.BAS");
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitUntil([&] { return pane.readFile("LPT1.PRN").ends_with("\x0c"); }))
      << pane.picture();
  ASSERT_TRUE(waitForFreshPrompt(pane)) << pane.picture();
  EXPECT_EQ(pane.readFile("LPT1.PRN"),
            "\x0f"
            "10 PRINT \"HELLO\"\r\n20 GOTO 10\r\n" +
                longLine.substr(0, 130) + "\r\n" + longLine.substr(130) + "\r\n\x0c");

  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.picture();
}

TEST(ListingEndToEnd, AMissingFileShowsTheErrorLineAndAnyKeyBringsTheStartupScreenBack) {
  TmuxPane pane(80, 25);
  ASSERT_TRUE(waitForFreshPrompt(pane)) << pane.picture();

  pane.type("nothere.bas");
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitFor([](const std::vector<std::string>& rows) {
    return rowOf(rows, 19) == std::string(14, ' ') + "Error  53   Please correct and press enter.";
  })) << pane.picture();
  EXPECT_EQ(pane.readFile("LPT1.PRN"), "\x0f");

  pane.type("q");
  ASSERT_TRUE(waitForFreshPrompt(pane)) << pane.picture();
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.picture();
}

}  // namespace
}  // namespace tarvelin::host

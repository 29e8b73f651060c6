// Standard input listed with the screen drawn: the text comes from a pipe, the keys from the
// controlling terminal.

#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"
#include "host/tmux_pane.h"

namespace tarvelin::host {
namespace {

using testing::TmuxPane;

// Starts the program in the pane's shell on an endless pipe, so that only a key ends the
// listing, and waits until the listing shows its progress. The writer of the pipe and the
// script that reports the status outlive an interrupt key, should one reach the group.
bool startEndlessListing(TmuxPane& pane) {
  if (!pane.waitForText("$ ")) return false;
  pane.type(
      std::string("sh -c 'trap : INT; stty -g > stty.before; (trap \"\" INT; yes \"10 REM "
                  "LINE\") | ") +
      TARVELIN_BINARY +
      " --printer out.prn -; status=$?; stty -g > stty.after; echo \"exit status $status\"'\n");
  return pane.waitForText(kProgressText);
}

void expectTerminalModeRestored(const TmuxPane& pane) {
  const std::string before = pane.readFile("stty.before");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(pane.readFile("stty.after"), before);
}

TEST(StandardInputOnTheScreen, XFromTheTerminalStopsTheListingAndTheModeComesBack) {
  TmuxPane pane(TmuxPane::Shell{}, 80, 25);
  ASSERT_TRUE(startEndlessListing(pane)) << pane.picture();
  pane.type("x");
  ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.picture();
  expectTerminalModeRestored(pane);

  // A stopped listing: compressed mode, whole lines so far, the form feed.
  const std::string printed = pane.readFile("out.prn");
  ASSERT_GE(printed.size(), 2u);
  EXPECT_EQ(printed.front(), '\x0f');
  EXPECT_EQ(printed.back(), '\x0c');
  const std::string lines = printed.substr(1, printed.size() - 2);
  const std::string line = "10 REM LINE\r\n";
  EXPECT_GE(lines.size(), line.size());
  EXPECT_EQ(lines.size() % line.size(), 0u) << lines.size();
  for (std::size_t at = 0; at < lines.size(); at += line.size()) {
    ASSERT_EQ(lines.substr(at, line.size()), line) << "at " << at;
  }
}

}  // namespace
}  // namespace tarvelin::host

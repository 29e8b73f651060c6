// The real program on a private CUPS server: each listing is a raw job named after the file
// it listed, and on a server that stops answering in the middle of a run, SIGTERM ends the
// program at once, however long the server would keep it waiting.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cups_server.h"
#include "driver/driver.h"
#include "host/printer/open_printer.h"
#include "host/tmux_pane.h"

namespace tarvelin::hosttest {
namespace {

using host::testing::TmuxPane;
using Clock = std::chrono::steady_clock;

// Whether the process holds a socket: the program has none while it waits at the prompt,
// and one while it waits for the server.
bool holdsASocket(pid_t pid) {
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path(), unreadable).string().starts_with("socket:")) {
      return true;
    }
  }
  return false;
}

bool gone(pid_t pid) {
  return ::kill(pid, 0) != 0;
}

TEST(CupsEndToEnd, SigtermEndsTheProgramWhileAFrozenServerKeepsItWaiting) {
  CupsServer server;
  server.start();
  const ServerVariable variable(server.address());
  TmuxPane pane(80, 25, {"--printer", "lp:raw"});
  std::ofstream(pane.directory() + "/prog.bas", std::ios::binary) << "10 REM\r\n\x1a";
  const std::string prompt(kFileNamePrompt.substr(0, kFileNamePrompt.find_last_not_of(' ') + 1));
  ASSERT_TRUE(pane.waitForRow(prompt)) << pane.picture();
  const pid_t program = pane.childOfShell();
  ASSERT_GT(program, 0);
  ASSERT_FALSE(holdsASocket(program));

  server.freeze();
  pane.type("PROG.BAS");
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitUntil([&] { return holdsASocket(program); })) << pane.picture();
  // Well into the wait, many of its slices gone, and still far from the time-out.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_FALSE(gone(program));

  const auto sent = Clock::now();
  ASSERT_EQ(::kill(program, SIGTERM), 0);
  const auto limit = sent + host::kPrinterTimeOut;
  while (!gone(program) && Clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto took = Clock::now() - sent;
  EXPECT_LT(took, std::chrono::seconds(1));
  ASSERT_TRUE(pane.waitForText("exit status 143")) << pane.picture();
}

// Typed at the prompt as the user would, with a name that is not found in between: three
// raw jobs, each named after its own file, and none for the name that opened nothing.
TEST(CupsEndToEnd, EachListingIsARawJobNamedAfterItsFile) {
  CupsServer server;
  server.start();
  const ServerVariable variable(server.address());
  TmuxPane pane(80, 25, {"--printer", "lp:raw"});
  for (const std::string name : {"ONE", "TWO", "THREE"}) {
    std::ofstream(pane.directory() + "/" + name, std::ios::binary)
        << "10 REM " << name << "\r\n\x1a";
  }
  const std::string prompt(kFileNamePrompt.substr(0, kFileNamePrompt.find_last_not_of(' ') + 1));
  const auto list = [&](const std::string& typed, std::size_t jobsAfter) {
    ASSERT_TRUE(pane.waitForRow(prompt)) << pane.picture();
    pane.type(typed);
    pane.press({"Enter"});
    ASSERT_TRUE(pane.waitUntil([&] { return server.jobs().size() == jobsAfter; }))
        << pane.picture();
  };
  list("one", 1);
  ASSERT_TRUE(pane.waitForRow(prompt)) << pane.picture();
  pane.type("NOPE");
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitForText("Error  53")) << pane.picture();
  pane.press({"Enter"});
  list("two", 2);
  list("three", 3);
  ASSERT_TRUE(pane.waitForRow(prompt)) << pane.picture();
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.picture();

  EXPECT_EQ(server.jobTitles(), (std::vector<std::string>{"ONE", "TWO", "THREE"}));
  const std::vector<std::string> jobs = server.jobs();
  ASSERT_EQ(jobs.size(), 3u);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::string name = std::vector<std::string>{"ONE", "TWO", "THREE"}[i];
    EXPECT_EQ(jobs[i],
              "\x0f"
              "10 REM " +
                  name + "\r\n\x0c")
        << i;
  }
}

}  // namespace
}  // namespace tarvelin::hosttest

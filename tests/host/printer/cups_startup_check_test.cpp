// What the start-up check hears about a CUPS target before the terminal is taken: nothing for
// a queue that can be printed to, and otherwise one line that says what is wrong and where.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "case_names.h"
#include "cups_server.h"
#include "host/printer/cups_printer.h"

namespace tarvelin::hosttest {
namespace {

using Clock = std::chrono::steady_clock;

// Short, so that the server that does not answer costs the suite little.
constexpr std::chrono::milliseconds kAnswerTimeOut{2000};

enum class ServerState { Running, NeverStarted, Frozen };

struct CheckCase {
  const char* name;
  const char* queue;
  ServerState server;
  const char* library;
  // Each must be in the line; none at all means the queue is usable and the line empty.
  std::vector<std::string> says;
  bool namesTheServer;
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) {
  return out << c.name;
}

class CupsStartupCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CupsStartupCheckTest, SaysInOneLineWhatKeepsTheQueueFromPrinting) {
  const CheckCase& c = GetParam();
  // The default is the server's, not one the environment names.
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  CupsServer server({{"raw"}, {"office", true, true}});
  if (c.server != ServerState::NeverStarted) server.start();
  if (c.server == ServerState::Frozen) server.freeze();
  host::LibraryNames names;
  names.cups = c.library;

  const auto began = Clock::now();
  const std::string problem = host::cupsQueueProblem(c.queue, names, kAnswerTimeOut);
  const auto took = Clock::now() - began;

  if (c.says.empty()) {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_FALSE(problem.empty());
  }
  for (const std::string& part : c.says) {
    EXPECT_NE(problem.find(part), std::string::npos) << problem << "\nlacks: " << part;
  }
  if (c.namesTheServer) {
    EXPECT_NE(problem.find(server.address()), std::string::npos) << problem;
  }
  EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
  // A server that does not answer is given up after the time-out, not libcups's own.
  EXPECT_LT(took, kAnswerTimeOut + std::chrono::seconds(3));
}

constexpr const char* kCups = "libcups.so.2";

INSTANTIATE_TEST_SUITE_P(
    Targets, CupsStartupCheckTest,
    ::testing::Values(CheckCase{"NamedQueue", "raw", ServerState::Running, kCups, {}, false},
                      CheckCase{
                          "NamedQueueInOtherCase", "RAW", ServerState::Running, kCups, {}, false},
                      CheckCase{"DefaultQueue", "", ServerState::Running, kCups, {}, false},
                      CheckCase{"UnknownQueue",
                                "nosuchqueue",
                                ServerState::Running,
                                kCups,
                                {"\"nosuchqueue\"", "does not exist"},
                                false},
                      CheckCase{"NoServer",
                                "raw",
                                ServerState::NeverStarted,
                                kCups,
                                {"\"raw\"", "no CUPS server answers"},
                                true},
                      CheckCase{"ServerThatDoesNotAnswer",
                                "raw",
                                ServerState::Frozen,
                                kCups,
                                {"\"raw\"", "did not answer within 2 seconds"},
                                true},
                      CheckCase{"DefaultQueueOnAServerThatDoesNotAnswer",
                                "",
                                ServerState::Frozen,
                                kCups,
                                {"default CUPS queue", "did not answer"},
                                true},
                      CheckCase{"NoLibrary",
                                "raw",
                                ServerState::Running,
                                "libtarvelin-absent.so.0",
                                {"needs libtarvelin-absent.so.0"},
                                false}),
    test_names::CaseName{});

}  // namespace
}  // namespace tarvelin::hosttest

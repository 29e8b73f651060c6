// The program run from a script with several FILEs, listing to a FIFO that the test reads at
// its own pace: an interrupt in the middle of the first listing stops it as the abort key
// does and ends the program with the break's status, the rest not listed; and with standard
// error a terminal, the progress line there is redrawn at a bounded rate with the name, the
// line number and the share of the file read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fifo_reader.h"
#include "host/cli_run.h"
#include "host/temp_dir.h"
#include "listing_files.h"
#include "host/unique_fd.h"
#include "rig.h"

namespace tarvelin::reliability {
namespace {

namespace fs = std::filesystem;
using hosttest::CliChild;
using hosttest::CliResult;
using hosttest::CliStreams;
using hosttest::finishCli;
using hosttest::startCli;
using hosttest::TempDir;
using hosttest::writeFile;

constexpr int kBreakStatus = 3;
constexpr std::uint8_t kDriveD = 4;
constexpr char kCompressedMode = '\x0f';
constexpr char kFormFeed = '\x0c';
// The first listing has printed this much when the interrupt comes.
constexpr std::size_t kReadBeforeTheInterrupt = 40 * 1024;
// A slow printer: this many bytes each 10 ms.
constexpr std::size_t kSlowReadBytes = 2048;

class HeadlessRunTest : public ::testing::Test {
 protected:
  HeadlessRunTest() {
    writeFile(dir / "big.txt", big);
    writeFile(dir / "small.txt", listingFile(12, 'S'));
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Open before the program starts, so that it finds a reader at once.
    reader = std::make_unique<FifoReader>(fifo);
    EXPECT_TRUE(reader->open());
  }

  // What the program sends for `name`, as the test machine's printer records it.
  std::string reference(const std::string& name, const std::string& bytes) const {
    Rig rig;
    rig.vm.addFile(name, bytes, kDriveD);
    rig.answers({"d:" + name});
    EXPECT_EQ(rig.run(), ExitKind::Normal);
    return rig.vm.printed();
  }

  std::vector<std::string> arguments(std::vector<std::string> files) const {
    std::vector<std::string> all{"--printer", fifo.string()};
    all.insert(all.end(), files.begin(), files.end());
    return all;
  }

  // Many times what the pipe holds.
  const std::string big = listingFile(3000);
  TempDir dir;
  const fs::path fifo = dir / "lpt1";
  std::unique_ptr<FifoReader> reader;
};

TEST_F(HeadlessRunTest, AnInterruptStopsTheListingAndEndsWithTheBreakLeavingTheRestUnlisted) {
  const std::string expected = reference("big.txt", big);
  const CliChild child = startCli(dir.path(), arguments({"big.txt", "small.txt", "small.txt"}));
  ASSERT_TRUE(reader->drainUntil(kReadBeforeTheInterrupt));
  ASSERT_TRUE(reader->waitUntilFull());
  ASSERT_EQ(::kill(child.pid, SIGINT), 0);
  const bool drained = reader->drainToTheEnd();
  const CliResult result = finishCli(child);
  ASSERT_TRUE(drained);
  EXPECT_EQ(result.status, kBreakStatus) << result.err;
  EXPECT_EQ(result.err, "");

  // The first listing up to where it was stopped, its form feed, and nothing of the others.
  const std::string& received = reader->received();
  ASSERT_GT(received.size(), kReadBeforeTheInterrupt);
  ASSERT_LT(received.size(), expected.size());
  EXPECT_EQ(received.back(), kFormFeed);
  const std::string listed = received.substr(0, received.size() - 1);
  EXPECT_EQ(listed, expected.substr(0, listed.size()));
  EXPECT_EQ(received.find(kCompressedMode, 1), std::string::npos) << "a second listing began";
}

// One redraw of the progress line: "\r", the name, the line, the share read, the rest of the
// row cleared.
struct Redraw {
  std::string name;
  int line = 0;
  int percent = 0;
};

// The digits at `at`, moving `at` past them; nullopt when there are none.
std::optional<int> numberAt(const std::string& text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  if (at == start) return std::nullopt;
  return std::stoi(text.substr(start, at - start));
}

// Every whole redraw in `written`: "\r", a name without ':', ": line ", the number, " (", the
// share, "%)" and the clearing of the rest of the row.
std::vector<Redraw> redrawsIn(const std::string& written) {
  std::vector<Redraw> redraws;
  for (std::size_t start = written.find('\r'); start != std::string::npos;
       start = written.find('\r', start + 1)) {
    const std::size_t colon = written.find(": line ", start + 1);
    if (colon == std::string::npos) break;
    const std::string name = written.substr(start + 1, colon - start - 1);
    if (name.empty() || name.find_first_of("\r\x1b:") != std::string::npos) continue;
    std::size_t at = colon + std::string(": line ").size();
    const std::optional<int> line = numberAt(written, at);
    if (!line || written.compare(at, 2, " (") != 0) continue;
    at += 2;
    const std::optional<int> percent = numberAt(written, at);
    if (!percent || written.compare(at, 5, "%)\x1b[K") != 0) continue;
    redraws.push_back({name, *line, *percent});
  }
  return redraws;
}

TEST_F(HeadlessRunTest, TheProgressLineOnATerminalIsPacedAndTellsTheNameTheLineAndTheShare) {
  const std::string expected = reference("big.txt", big);
  int controllerFd = -1;
  int terminalFd = -1;
  ASSERT_EQ(::openpty(&controllerFd, &terminalFd, nullptr, nullptr, nullptr), 0);
  const host::UniqueFd controller(controllerFd);
  const host::UniqueFd terminal(terminalFd);
  ::fcntl(controller.get(), F_SETFL, O_NONBLOCK);

  CliStreams streams;
  streams.stderrFd = terminal.get();
  const auto started = std::chrono::steady_clock::now();
  const CliChild child = startCli(dir.path(), arguments({"small.txt", "big.txt"}), streams);
  // The printer is read slowly, so that the listing takes a good part of a second or more.
  std::string written;
  char chunk[4096];
  const auto takeWritten = [&] {
    for (ssize_t n; (n = ::read(controller.get(), chunk, sizeof chunk)) > 0;) {
      written.append(chunk, static_cast<std::size_t>(n));
    }
  };
  ASSERT_TRUE(reader->drainUntil(1));
  bool open = true;
  while (open) {
    open = reader->drain(reader->received().size() + kSlowReadBytes);
    takeWritten();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const CliResult result = finishCli(child);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  takeWritten();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(reader->received(), reference("small.txt", listingFile(12, 'S')) + expected);

  const std::vector<Redraw> redraws = redrawsIn(written);
  ASSERT_GE(redraws.size(), 3u) << written;
  // Never more than ten a second, over a span the test sees from outside the program.
  EXPECT_LE(static_cast<double>(redraws.size()), 1 + seconds * 10)
      << redraws.size() << " redraws in " << seconds << " s";
  EXPECT_EQ(redraws.front().name, "small.txt");
  EXPECT_EQ(redraws.back().name, "big.txt");
  int lastLine = 0;
  int lastPercent = 0;
  int sharesBelowWhole = 0;
  for (const Redraw& redraw : redraws) {
    if (redraw.name != "big.txt") continue;
    EXPECT_GE(redraw.line, lastLine);
    EXPECT_GE(redraw.percent, lastPercent);
    EXPECT_LE(redraw.percent, 100);
    EXPECT_EQ(redraw.line % 10, 0) << "a line number of the listing";
    lastLine = redraw.line;
    lastPercent = redraw.percent;
    if (redraw.percent < 100) ++sharesBelowWhole;
  }
  EXPECT_GT(lastLine, 10);
  EXPECT_GT(sharesBelowWhole, 1) << written;
  // The line is taken away at the end.
  EXPECT_TRUE(written.ends_with("\r\x1b[K")) << written;
}

}  // namespace
}  // namespace tarvelin::reliability

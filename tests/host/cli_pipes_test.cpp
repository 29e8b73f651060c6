// The program between pipes, as a script puts it: standard output as the printer.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli_run.h"
#include "host/unique_fd.h"
#include "temp_dir.h"

namespace tarvelin::hosttest {
namespace {

using host::UniqueFd;

struct Pipe {
  Pipe() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      read.reset(ends[0]);
      write.reset(ends[1]);
    }
  }
  UniqueFd read;
  UniqueFd write;
};

// Reads `fd` until its writer has gone, or until `most` bytes have come.
std::string readPipe(int fd, std::size_t most = SIZE_MAX) {
  std::string got;
  char chunk[4096];
  while (got.size() < most) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 30000) <= 0) break;
    const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, most - got.size()));
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

bool present(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::symlink_status(file, error).type() !=
         std::filesystem::file_type::not_found;
}

std::string printed(std::string_view lines) {
  return "\x0f" + std::string(lines) + "\x0c";
}

class PrinterOnStandardOutput : public testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir / "ONE.BAS", "10 PRINT \"ONE\"\r\n20 END");
    writeFile(dir / "TWO.BAS", "100 REM TWO");
  }
  TempDir dir;
};

TEST_F(PrinterOnStandardOutput, APipeGetsBothListingsAndNoFileIsMade) {
  Pipe out;
  ASSERT_TRUE(out.write.valid());
  CliStreams streams;
  streams.stdoutFd = out.write.get();
  const CliChild child = startCli(dir.path(), {"--printer", "-", "ONE.BAS", "TWO.BAS"}, streams);
  out.write.reset();
  const std::string got = readPipe(out.read.get());
  const CliResult result = finishCli(child);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(got, printed("10 PRINT \"ONE\"\r\n20 END\r\n") + printed("100 REM TWO\r\n"));
  EXPECT_FALSE(present(dir / "-"));
}

TEST_F(PrinterOnStandardOutput, AReaderThatGoesAwayIsErrorTwentyFiveOnThatListing) {
  // More than a pipe holds, so the program is still writing the first listing when the
  // reader leaves.
  std::string big;
  for (int line = 1; line <= 4000; ++line)
    big += std::to_string(line) + " REM " + std::string(60, 'x') + "\r\n";
  writeFile(dir / "BIG.BAS", big);
  Pipe out;
  ASSERT_TRUE(out.write.valid());
  CliStreams streams;
  streams.stdoutFd = out.write.get();
  const CliChild child = startCli(dir.path(), {"--printer", "-", "BIG.BAS", "TWO.BAS"}, streams);
  out.write.reset();
  const std::string got = readPipe(out.read.get(), 1000);
  EXPECT_EQ(got.size(), 1000u);
  EXPECT_EQ(got.substr(0, 8),
            "\x0f"
            "1 REM x");
  out.read.reset();
  const CliResult result = finishCli(child);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "tarvelin: BIG.BAS: error 25: Device Fault\n"
            "tarvelin: TWO.BAS: error 25: Device Fault\n");
  EXPECT_FALSE(present(dir / "-"));
}

TEST_F(PrinterOnStandardOutput, APipeClosedFromTheStartFailsEveryListing) {
  Pipe out;
  ASSERT_TRUE(out.write.valid());
  out.read.reset();
  CliStreams streams;
  streams.stdoutFd = out.write.get();
  const CliResult result = runCli(dir.path(), {"--printer", "-", "ONE.BAS", "TWO.BAS"}, streams);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "tarvelin: ONE.BAS: error 25: Device Fault\n"
            "tarvelin: TWO.BAS: error 25: Device Fault\n");
}

TEST_F(PrinterOnStandardOutput, IsRefusedOnATerminal) {
  int controller = -1;
  int terminal = -1;
  ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  const UniqueFd keepController(controller);
  const UniqueFd keepTerminal(terminal);
  CliStreams streams;
  streams.stdoutFd = terminal;
  const CliResult result = runCli(dir.path(), {"--printer", "-", "ONE.BAS"}, streams);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "tarvelin: printer target \"-\": standard output is a terminal, where the screen is\n");
  EXPECT_FALSE(present(dir / "-"));
  EXPECT_FALSE(present(dir / "LPT1.PRN"));
}

}  // namespace
}  // namespace tarvelin::hosttest

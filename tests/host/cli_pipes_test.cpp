// The program between pipes, as a script puts it: standard output as the printer, and
// standard input as the FILE `-`.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

// A pseudo-terminal for a standard stream; both ends are closed when it goes. Its terminal
// end is -1 when none could be made.
struct PseudoTerminal {
  UniqueFd controller{-1};
  UniqueFd terminal{-1};
};

PseudoTerminal openPseudoTerminal() {
  int controller = -1;
  int terminal = -1;
  if (::openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) return {};
  return {UniqueFd(controller), UniqueFd(terminal)};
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
  // The program started with the write end of `out` as its standard output; the test lets go of
  // its own copy, so that the reader sees the end once the program's is closed.
  CliChild startWritingTo(Pipe& out, const std::vector<std::string>& arguments) {
    EXPECT_TRUE(out.write.valid());
    CliStreams streams;
    streams.stdoutFd = out.write.get();
    CliChild child = startCli(dir.path(), arguments, streams);
    out.write.reset();
    return child;
  }
  // The program with `stream` (standard input or output) a pseudo-terminal.
  CliResult runOnTerminal(int CliStreams::*stream, const std::vector<std::string>& arguments) {
    const PseudoTerminal pty = openPseudoTerminal();
    EXPECT_GE(pty.terminal.get(), 0);
    CliStreams streams;
    streams.*stream = pty.terminal.get();
    return runCli(dir.path(), arguments, streams);
  }
  TempDir dir;
};

TEST_F(PrinterOnStandardOutput, APipeGetsBothListingsAndNoFileIsMade) {
  Pipe out;
  const CliChild child = startWritingTo(out, {"--printer", "-", "ONE.BAS", "TWO.BAS"});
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
  const CliChild child = startWritingTo(out, {"--printer", "-", "BIG.BAS", "TWO.BAS"});
  const std::string got = readPipe(out.read.get(), 1000);
  EXPECT_EQ(got.size(), 1000u);
  EXPECT_EQ(got.substr(0, 8),
            "\x0f"
            "1 REM x");
  out.read.reset();
  const CliResult result = finishCli(child);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "tarvelin: BIG.BAS: error 25: Device Fault (printer fault: an I/O error, or the target "
            "cannot be written)\n"
            "tarvelin: TWO.BAS: error 25: Device Fault (printer fault: an I/O error, or the target "
            "cannot be written)\n");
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
            "tarvelin: ONE.BAS: error 25: Device Fault (printer fault: an I/O error, or the target "
            "cannot be written)\n"
            "tarvelin: TWO.BAS: error 25: Device Fault (printer fault: an I/O error, or the target "
            "cannot be written)\n");
}

TEST_F(PrinterOnStandardOutput, IsRefusedOnATerminal) {
  const CliResult result = runOnTerminal(&CliStreams::stdoutFd, {"--printer", "-", "ONE.BAS"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "tarvelin: printer target \"-\": standard output is a terminal, where the screen is\n");
  EXPECT_FALSE(present(dir / "-"));
  EXPECT_FALSE(present(dir / "LPT1.PRN"));
}

// A Unix text file of more than one window, ending without a line end, and what the printer
// gets for it.
std::string unixListing() {
  std::string text;
  for (int line = 1; line <= 3000; ++line) {
    text += std::to_string(line) + " REM " + std::string(line % 90, 'y') + "\n";
  }
  return text + "9999 END";
}

std::string printedUnix(const std::string& text) {
  std::string bytes = "\x0f";
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes + "\r\n\x0c";
}

class StandardInputListed : public PrinterOnStandardOutput {
 protected:
  // Runs the program with `text` written into its standard input by a writer of the test's
  // own, a piece at a time, as a program upstream would.
  CliResult runWithInput(const std::vector<std::string>& arguments, const std::string& text,
                         CliStreams streams = {}) {
    Pipe in;
    EXPECT_TRUE(in.write.valid());
    streams.stdinFd = in.read.get();
    const CliChild child = startCli(dir.path(), arguments, streams);
    in.read.reset();
    std::thread writer([&] {
      constexpr std::size_t kPiece = 1000;
      for (std::size_t at = 0; at < text.size(); at += kPiece) {
        const std::string piece = text.substr(at, kPiece);
        if (::write(in.write.get(), piece.data(), piece.size()) < 0) break;
      }
      in.write.reset();
    });
    const CliResult result = finishCli(child);
    writer.join();
    return result;
  }
};

TEST_F(StandardInputListed, APipeGivesExactlyTheListingOfTheSameFile) {
  const std::string text = unixListing();
  writeFile(dir / "SAME.BAS", text);
  const CliResult result = runWithInput({"--printer", "out.prn", "ONE.BAS", "-", "SAME.BAS"}, text);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(readWhole(dir / "out.prn"),
            printed("10 PRINT \"ONE\"\r\n20 END\r\n") + printedUnix(text) + printedUnix(text));
}

TEST_F(StandardInputListed, AFileNamedDashIsNotWhatIsListed) {
  writeFile(dir / "-", "1 REM THE FILE");
  const CliResult result = runWithInput({"--printer", "out.prn", "-", "./-"}, "2 REM THE PIPE");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readWhole(dir / "out.prn"),
            printed("2 REM THE PIPE\r\n") + printed("1 REM THE FILE\r\n"));
}

TEST_F(StandardInputListed, BothEndsArePipes) {
  Pipe out;
  ASSERT_TRUE(out.write.valid());
  CliStreams streams;
  streams.stdoutFd = out.write.get();
  std::string got;
  std::thread reader([&] { got = readPipe(out.read.get()); });
  const CliResult result = runWithInput({"--printer", "-", "-", "TWO.BAS"}, "5 REM IN", streams);
  out.write.reset();
  reader.join();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(got, printed("5 REM IN\r\n") + printed("100 REM TWO\r\n"));
}

TEST_F(StandardInputListed, SigtermEndsTheRunWhileThePipeGivesNothing) {
  Pipe in;
  Pipe out;
  ASSERT_TRUE(in.write.valid() && out.write.valid());
  CliStreams streams;
  streams.stdinFd = in.read.get();
  streams.stdoutFd = out.write.get();
  const CliChild child = startCli(dir.path(), {"--printer", "-", "-"}, streams);
  in.read.reset();
  out.write.reset();
  // Compressed mode goes out before the file is opened; then the listing waits on the pipe,
  // whose writer is still there.
  ASSERT_EQ(readPipe(out.read.get(), 1), "\x0f");
  ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
  const CliResult result = finishCli(child);
  EXPECT_EQ(result.status, 143) << result.err;
}

TEST_F(StandardInputListed, IsNamedStandardInputOnStandardError) {
  const CliResult result = runWithInput({"--printer", "none", "-"}, "1 REM");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "tarvelin: standard input: error 68: Device Unavailable (no printer, or a serial port "
            "or cassette named)\n");
}

TEST_F(StandardInputListed, MayBeGivenOnlyOnce) {
  const CliResult result = runWithInput({"--printer", "out.prn", "-", "ONE.BAS", "-"}, "1 REM");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "tarvelin: '-' (standard input) may be given only once\n"
            "Try 'tarvelin --help' for more information.\n");
  EXPECT_FALSE(present(dir / "out.prn"));
}

TEST_F(StandardInputListed, IsRefusedWhenStandardInputIsTheTerminal) {
  const CliResult result = runOnTerminal(&CliStreams::stdinFd, {"--printer", "out.prn", "-"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "tarvelin: '-' lists standard input, which is the terminal\n");
  EXPECT_FALSE(present(dir / "out.prn"));
}

}  // namespace
}  // namespace tarvelin::hosttest

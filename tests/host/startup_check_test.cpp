// The real program on a pseudo-terminal of the test's own, started with a printer target or
// a terminal it cannot use, or with too few descriptors: it ends with status 2 and one line on
// standard error, before it has drawn anything, and it has created or written nothing.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace tarvelin::hosttest {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // the exit status, -1 when the program did not exit normally
  std::string output;
};

// Runs the program in `directory` on a new pty with `term` as TERM; everything it writes to
// the terminal, standard error included, until it ends.
// With `descriptors`, the program may have no more descriptors than that open.
Outcome runOnPty(const std::vector<std::string>& arguments, const fs::path& directory,
                 const std::string& term = "xterm", rlim_t descriptors = 0) {
  int controller = -1;
  const pid_t child = ::forkpty(&controller, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    // Only the standard descriptors go along, so that the limit is what the program has.
    const rlimit limit{descriptors, descriptors};
    if (descriptors != 0 && (::close_range(STDERR_FILENO + 1, ~0U, 0) != 0 ||
                             ::setrlimit(RLIMIT_NOFILE, &limit) != 0)) {
      ::_exit(126);
    }
    ::setenv("TERM", term.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(TARVELIN_BINARY)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Outcome outcome;
  if (child < 0) return outcome;
  // Generous: a program that started drawing and waits for a key would never end by itself.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  char chunk[4096];
  while (std::chrono::steady_clock::now() < giveUp) {
    pollfd readable{controller, POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    const ssize_t n = ::read(controller, chunk, sizeof chunk);
    if (n <= 0) break;  // EIO once the program and its terminal are gone
    outcome.output.append(chunk, static_cast<std::size_t>(n));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(controller);
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  return outcome;
}

struct BadStart {
  std::string label;
  std::string printer;  // '%' stands for the test's directory; empty: the default target
  std::string term;
  std::string said;  // what the line says
  std::function<void(const fs::path& dir)> prepare;
  rlim_t descriptors = 0;              // the most the program may have open; 0: as the test has it
  std::vector<std::string> more = {};  // arguments after the printer's
};

std::ostream& operator<<(std::ostream& out, const BadStart& c) {
  return out << c.label;
}

class BadStartTest : public ::testing::TestWithParam<BadStart> {};

TEST_P(BadStartTest, EndsWithStatus2AndOneLineBeforeAnythingIsDrawn) {
  const BadStart& c = GetParam();
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' own runtime needs descriptors of its own, and reports its failure to get
  // them as a fault of the program.
  if (c.descriptors != 0) GTEST_SKIP() << "a sanitized program needs more descriptors";
#endif
  TempDir dir;
  writeFile(dir / "keep.txt", "KEEP");
  if (c.prepare) c.prepare(dir.path());
  const auto before = [&] {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      entries.push_back(entry.path());
    }
    return entries;
  }();
  std::vector<std::string> arguments;
  if (!c.printer.empty()) {
    std::string target = c.printer;
    if (const auto at = target.find('%'); at != std::string::npos) {
      target.replace(at, 1, dir.path().string());
    }
    arguments = {"--printer", target};
  }
  arguments.insert(arguments.end(), c.more.begin(), c.more.end());

  const Outcome outcome =
      runOnPty(arguments, dir.path(), c.term.empty() ? "xterm" : c.term, c.descriptors);

  EXPECT_EQ(outcome.status, 2) << outcome.output;
  // One line, and no control sequence: the terminal was never taken over.
  ASSERT_TRUE(outcome.output.ends_with("\r\n")) << outcome.output;
  const std::string line = outcome.output.substr(0, outcome.output.size() - 2);
  EXPECT_EQ(line.find('\n'), std::string::npos) << outcome.output;
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << outcome.output;
  EXPECT_TRUE(line.starts_with("tarvelin: ")) << line;
  EXPECT_NE(line.find(c.said), std::string::npos) << line;
  // Nothing created, nothing written.
  std::vector<fs::path> after;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    after.push_back(entry.path());
  }
  std::sort(after.begin(), after.end());
  std::vector<fs::path> expected = before;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
  EXPECT_EQ(readFile(dir / "keep.txt"), "KEEP");
}

INSTANTIATE_TEST_SUITE_P(
    Starts, BadStartTest,
    ::testing::Values(
        BadStart{"MissingDirectory", "%/gone/LPT1.PRN", "", "does not exist", {}},
        BadStart{"PdfDirectoryMissing", "pdf:%/gone/deeper", "", "no such directory", {}},
        BadStart{"PdfDirectoryIsAFile", "pdf:%/keep.txt", "", "no such directory", {}},
        BadStart{"Directory", "%", "", "is a directory", {}},
        BadStart{"DeviceNotThere", "/dev/tarvelin-no-such-device", "", "no such device", {}},
        BadStart{
            "DefaultCaptureLinkDangling", "", "", "symbolic link",
            [](const fs::path& dir) { fs::create_symlink(dir / "made.txt", dir / "LPT1.PRN"); }},
        BadStart{
            "DefaultCaptureLinkToAFile", "", "", "symbolic link",
            [](const fs::path& dir) { fs::create_symlink(dir / "keep.txt", dir / "LPT1.PRN"); }},
        BadStart{
            "DefaultCaptureHardLink", "", "", "hard link",
            [](const fs::path& dir) { fs::create_hard_link(dir / "keep.txt", dir / "LPT1.PRN"); }},
        BadStart{"DumbTerminal", "none", "dumb", "cannot place the cursor", {}},
        // Room for the standard descriptors and one more: too few for the program's own.
        BadStart{"TooFewDescriptors", "", "", "Too many open files", {}, 4},
        BadStart{"TooFewDescriptorsHeadless",
                 "",
                 "",
                 "Too many open files",
                 {},
                 4,
                 {"--no-screen", "keep.txt"}}),
    [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace tarvelin::hosttest

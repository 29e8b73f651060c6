// The real program rendering a long listing to a pdf: target without a terminal: SIGTERM, or
// any other signal whose default would end the process, in the middle of the job ends it at
// once and takes the half-written PDF with it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/temp_dir.h"

namespace tarvelin::hosttest {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Long enough that the render takes seconds: some 3,000 pages.
constexpr int kListingLines = 200000;

std::size_t entriesIn(const fs::path& dir) {
  std::size_t count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    (void)entry;
    ++count;
  }
  return count;
}

std::uintmax_t bytesIn(const fs::path& dir) {
  std::uintmax_t bytes = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    std::error_code gone;
    const std::uintmax_t size = entry.file_size(gone);
    if (!gone) bytes += size;
  }
  return bytes;
}

// The program with FILE arguments and no terminal: standard input from /dev/null, standard
// output and error into files of the directory.
pid_t startProgram(const fs::path& directory, const std::vector<std::string>& arguments) {
  std::vector<std::string> texts{TARVELIN_BINARY};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment{"HOME=" + directory.string(), "PATH=/usr/bin:/bin",
                                       "TERM=dumb"};
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string out = (directory / "stdout").string();
  const std::string err = (directory / "stderr").string();
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || outFd < 0 || errFd < 0 || ::chdir(directory.c_str()) != 0) ::_exit(125);
    ::dup2(in, STDIN_FILENO);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(126);
  }
  return child;
}

class PdfSignalEndToEnd : public ::testing::TestWithParam<int> {};

TEST_P(PdfSignalEndToEnd, DuringALongJobEndsAtOnceAndLeavesNoFile) {
  const int signal = GetParam();
  TempDir dir;
  const fs::path pdfs = dir / "pdfs";
  fs::create_directories(pdfs);
  {
    std::ofstream listing(dir / "BIG.TXT", std::ios::binary);
    for (int line = 1; line <= kListingLines; ++line) {
      listing << line << " PRINT \"A LINE OF THE LISTING THAT GOES ON FOR A WHILE\"\r\n";
    }
    listing << '\x1a';
  }
  const pid_t program = startProgram(dir.path(), {"--printer", "pdf:" + pdfs.string(), "BIG.TXT"});
  ASSERT_GT(program, 0);

  // Well into the job: its file exists and pages have gone into it.
  const auto limit = Clock::now() + std::chrono::seconds(30);
  int status = 0;
  bool ended = false;
  while (!(entriesIn(pdfs) == 1 && bytesIn(pdfs) > 100000) && Clock::now() < limit) {
    if (::waitpid(program, &status, WNOHANG) == program) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(ended) << "the program ended before the job was well under way";
  ASSERT_EQ(entriesIn(pdfs), 1u);

  const auto sent = Clock::now();
  ASSERT_EQ(::kill(program, signal), 0);
  const auto bound = sent + std::chrono::seconds(10);
  while (!ended && Clock::now() < bound) {
    ended = ::waitpid(program, &status, WNOHANG) == program;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  if (!ended) {
    ::kill(program, SIGKILL);
    ::waitpid(program, &status, 0);
  }
  ASSERT_TRUE(ended) << "still running 10 s after the signal";
  EXPECT_LT(took, std::chrono::milliseconds(100));
  // Ended by the program itself, not by the signal's default action.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << "status " << status;
  EXPECT_EQ(entriesIn(pdfs), 0u) << fs::directory_iterator(pdfs)->path() << " " << bytesIn(pdfs);
}

INSTANTIATE_TEST_SUITE_P(Signals, PdfSignalEndToEnd,
                         ::testing::Values(SIGTERM, SIGUSR2, SIGALRM, SIGXCPU, SIGRTMIN + 1),
                         [](const auto& test) {
                           const int signal = test.param;
                           if (signal >= SIGRTMIN) return "Rt" + std::to_string(signal - SIGRTMIN);
                           return std::string(sigabbrev_np(signal));
                         });

// The same run left to finish names its document after the file it listed.
TEST(PdfJobEndToEnd, AFinishedHeadlessJobIsNamedAfterTheListedFile) {
  TempDir dir;
  const fs::path pdfs = dir / "pdfs";
  fs::create_directories(pdfs);
  std::ofstream(dir / "Prog.bas", std::ios::binary) << "10 PRINT\r\n20 END\r\n\x1a";
  const pid_t program = startProgram(dir.path(), {"--printer", "pdf:" + pdfs.string(), "Prog.bas"});
  ASSERT_GT(program, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(program, &status, 0), program);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ASSERT_EQ(entriesIn(pdfs), 1u);
  const std::string name = fs::directory_iterator(pdfs)->path().filename().string();
  EXPECT_TRUE(name.starts_with("Prog.bas-") && name.ends_with(".pdf")) << name;
}

}  // namespace
}  // namespace tarvelin::hosttest

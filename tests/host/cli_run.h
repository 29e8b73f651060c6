#pragma once

// Runs the program's binary as a script would: standard input from /dev/null, standard output
// and standard error into files, in a working directory and with a home of the test's own.
// startCli and finishCli let a test act on the program while it runs.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarvelin::hosttest {

struct CliResult {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  std::string err;
};

inline std::string readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where the program's standard output and error go instead of the files runCli reads.
struct CliStreams {
  std::string stdoutPath{};   // a file or device to take standard output (/dev/full, say)
  bool stdoutClosed = false;  // the program starts with no descriptor 1 at all
  bool stderrClosed = false;  // the program starts with no descriptor 2 at all
  int stderrFd = -1;          // a descriptor of the test's own (a pty, say) as standard error
  int stdinFd = -1;           // a descriptor of the test's own (a pipe, say) as standard input
  int stdoutFd = -1;          // a descriptor of the test's own (a pipe, say) as standard output
};

struct CliChild {
  pid_t pid = -1;
  std::filesystem::path directory;
  CliStreams streams;
};

// Starts the program: `directory` is the working directory and HOME; XDG_CONFIG_HOME is left
// unset and standard input is /dev/null.
inline CliChild startCli(const std::filesystem::path& directory,
                         const std::vector<std::string>& arguments,
                         const CliStreams& streams = {}) {
  const std::filesystem::path outFile = directory / ".cli-stdout";
  const std::filesystem::path errFile = directory / ".cli-stderr";
  std::vector<std::string> texts{TARVELIN_BINARY};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const std::string home = "HOME=" + directory.string();
  std::vector<std::string> environment{home, "PATH=/usr/bin:/bin", "TERM=dumb"};
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int in = streams.stdinFd >= 0 ? streams.stdinFd : ::open("/dev/null", O_RDONLY);
    const std::string out = streams.stdoutPath.empty() ? outFile.string() : streams.stdoutPath;
    const int outFd = streams.stdoutFd >= 0
                          ? streams.stdoutFd
                          : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = streams.stderrFd >= 0
                          ? streams.stderrFd
                          : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || outFd < 0 || errFd < 0 || ::chdir(directory.c_str()) != 0) ::_exit(125);
    ::dup2(in, STDIN_FILENO);
    if (streams.stdoutClosed) {
      ::close(STDOUT_FILENO);
    } else {
      ::dup2(outFd, STDOUT_FILENO);
    }
    if (streams.stderrClosed) {
      ::close(STDERR_FILENO);
    } else {
      ::dup2(errFd, STDERR_FILENO);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(126);
  }
  return {child, directory, streams};
}

// Waits for the program to end, killing it after a generous limit (status -1 then), and
// gathers what it wrote to the files.
inline CliResult finishCli(const CliChild& child) {
  constexpr auto kPatience = std::chrono::seconds(60);
  CliResult result;
  if (child.pid < 0) return result;
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(child.pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < giveUp) {
    ::usleep(2000);
  }
  if (ended == 0) {
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &status, 0);
  } else if (ended == child.pid) {
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::filesystem::path outFile = child.directory / ".cli-stdout";
  const std::filesystem::path errFile = child.directory / ".cli-stderr";
  if (child.streams.stdoutPath.empty() && child.streams.stdoutFd < 0)
    result.out = readWhole(outFile);
  if (child.streams.stderrFd < 0) result.err = readWhole(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return result;
}

inline CliResult runCli(const std::filesystem::path& directory,
                        const std::vector<std::string>& arguments, const CliStreams& streams = {}) {
  return finishCli(startCli(directory, arguments, streams));
}

}  // namespace tarvelin::hosttest

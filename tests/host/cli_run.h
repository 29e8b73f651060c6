#pragma once

// Runs the program's binary as a script would: standard input from /dev/null, standard output
// and standard error into files, in a working directory and with a home of the test's own.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// `directory` is the working directory and HOME; XDG_CONFIG_HOME is left unset. `stdoutPath`
// replaces the file that takes standard output (/dev/full, say); with `stderrClosed` the
// program starts with no descriptor 2 at all.
inline CliResult runCli(const std::filesystem::path& directory,
                        const std::vector<std::string>& arguments,
                        const std::string& stdoutPath = {}, bool stderrClosed = false) {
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
    const int in = ::open("/dev/null", O_RDONLY);
    const std::string out = stdoutPath.empty() ? outFile.string() : stdoutPath;
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || outFd < 0 || errFd < 0 || ::chdir(directory.c_str()) != 0) ::_exit(125);
    ::dup2(in, STDIN_FILENO);
    ::dup2(outFd, STDOUT_FILENO);
    if (stderrClosed) {
      ::close(STDERR_FILENO);
    } else {
      ::dup2(errFd, STDERR_FILENO);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(126);
  }
  CliResult result;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (stdoutPath.empty()) result.out = readWhole(outFile);
  result.err = readWhole(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return result;
}

}  // namespace tarvelin::hosttest

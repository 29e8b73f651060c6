/*
 * Runs the built program as a child process, with the corpus as its argument and a capture file as
 * its printer, and times it from just before the spawn until its exit is collected. The capture is
 * hashed, sized and deleted only after the clock has been read, so that work stays out of the
 * figure.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "runs.h"

extern char** environ;

namespace tarvelin::bench {

namespace {
constexpr const char* kProgramPath = TARVELIN_PROGRAM;
}  // namespace

RunFigures runCommandLine(const std::filesystem::path& corpus,
                          const std::filesystem::path& workDir) {
  const std::filesystem::path target = workDir / "command-line.prn";
  std::filesystem::remove(target);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Nothing is a terminal, so the program runs headless and draws no progress line.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{kProgramPath, "--no-config", "--printer", target.string(),
                                corpus.string()};
  // The pointers refer into the strings of args, so args must be complete before this loop and
  // unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kProgramPath, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error(std::string("cannot start ") + kProgramPath);
  int status = 0;
  // The exit code has a meaning only after a normal exit, so WIFEXITED is tested first; a child
  // killed by a signal fails here too.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the program's headless run failed");
  }
  RunFigures figures;
  figures.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  figures.outputHash = hashFile(target, &figures.outputBytes);
  discardOutput(target);
  return figures;
}

}  // namespace tarvelin::bench

/*
 * Times the system's fold over the corpus as a child process, from the spawn to its collected
 * exit, with its standard output sent to a file in the work directory. That file is hashed and
 * removed after the clock is read.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "runs.h"

extern char** environ;

namespace tarvelin::bench {

RunFigures runFold(const std::filesystem::path& corpus, const std::filesystem::path& workDir) {
  const std::filesystem::path target = workDir / "fold.out";
  std::filesystem::remove(target);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, target.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // argv needs writable char pointers, so these strings own the text until the spawn. With -b the
  // width counts bytes: 300 bytes before a newline come out as 132, 132 and 36.
  std::string program = "fold";
  std::string bytes = "-b";
  std::string width = "-w132";
  std::string input = corpus.string();
  char* argv[] = {program.data(), bytes.data(), width.data(), input.data(), nullptr};

  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "fold", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start fold");
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("fold failed");
  }
  RunFigures figures;
  figures.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  figures.outputHash = hashFile(target, &figures.outputBytes);
  discardOutput(target);
  return figures;
}

}  // namespace tarvelin::bench

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runs.h"

extern char** environ;

namespace tarvelin::bench {

namespace {

constexpr const char* kProgramPath = TARVELIN_PROGRAM;

// Where a program's standard output goes: into the file it writes, or away.
enum class Output : std::uint8_t { IsTheFile, Discarded };

// Runs `args` (the program found as the shell would find it), timed from its start to its
// end, and takes the figures of the file it wrote, `written`. Nothing it reads or writes
// besides is a terminal, so a program that looks makes no screen.
RunFigures timeProgram(std::vector<std::string> args, const std::filesystem::path& written,
                       Output output) {
  std::filesystem::remove(written);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output == Output::IsTheFile) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, written.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(args[0] + " failed");
  }
  RunFigures figures;
  figures.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  figures.outputHash = hashFile(written, &figures.outputBytes);
  discardOutput(written);
  return figures;
}

}  // namespace

RunFigures runFold(const std::filesystem::path& corpus, const std::filesystem::path& workDir) {
  return timeProgram({"fold", "-b", "-w132", corpus.string()}, workDir / "fold.out",
                     Output::IsTheFile);
}

RunFigures runCommandLine(const std::filesystem::path& corpus,
                          const std::filesystem::path& workDir) {
  const std::filesystem::path target = workDir / "command-line.prn";
  return timeProgram({kProgramPath, "--no-config", "--printer", target.string(), corpus.string()},
                     target, Output::Discarded);
}

void writeManyFiles(const std::filesystem::path& directory, std::size_t count) {
  std::filesystem::create_directories(directory);
  for (std::size_t i = 0; i < count; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "F%05zu.BAS", i);
    const std::filesystem::path file = directory / name;
    if (std::filesystem::exists(file)) continue;
    std::ofstream(file, std::ios::binary) << "10 REM " << name << "\r\n20 END\r\n\x1a";
  }
}

RunFigures runManyFiles(const std::filesystem::path& directory,
                        const std::filesystem::path& workDir) {
  const std::filesystem::path target = workDir / "many-files.prn";
  std::vector<std::string> args{kProgramPath, "--no-config", "--printer", target.string()};
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  args.insert(args.end(), names.begin(), names.end());
  RunFigures figures = timeProgram(std::move(args), target, Output::Discarded);
  figures.lines = names.size();
  return figures;
}

}  // namespace tarvelin::bench

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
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

// Where a program's standard streams go: its output into the file it writes, or away; or all
// three to a terminal of the usual size, whose output the benchmark reads and throws away.
enum class Streams : std::uint8_t { OutputIsTheFile, Discarded, Terminal };

constexpr unsigned short kTerminalRows = 25;
constexpr unsigned short kTerminalColumns = 80;

// A pseudo-terminal for a program to run on; the benchmark keeps the master side.
struct PseudoTerminal {
  int master = -1;
  std::string slaveName;
};

PseudoTerminal openTerminal() {
  PseudoTerminal terminal;
  int slave = -1;
  winsize size{kTerminalRows, kTerminalColumns, 0, 0};
  if (::openpty(&terminal.master, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  terminal.slaveName = ::ttyname(slave);
  ::close(slave);
  ::fcntl(terminal.master, F_SETFD, FD_CLOEXEC);
  return terminal;
}

// The environment with the terminal type the program draws for.
std::vector<std::string> environmentForTerminal() {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "TERM=", 5) != 0) environment.emplace_back(*e);
  }
  environment.emplace_back("TERM=xterm-256color");
  return environment;
}

// Runs `args` (the program found as the shell would find it), timed from its start to its
// end, and takes the figures of the file it wrote, `written`. Nothing it reads or writes
// besides is a terminal unless `streams` says so.
RunFigures timeProgram(std::vector<std::string> args, const std::filesystem::path& written,
                       Streams streams) {
  std::filesystem::remove(written);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  PseudoTerminal terminal;
  std::vector<std::string> environment;
  if (streams == Streams::Terminal) {
    terminal = openTerminal();
    // A session of its own, whose first terminal opened becomes its controlling terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminal.slaveName.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    environment = environmentForTerminal();
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (streams == Streams::OutputIsTheFile) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, written.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
  if (terminal.master >= 0) {
    // What the program draws is read and thrown away; the terminal's end (EIO) is its end.
    char chunk[16384];
    while (::read(terminal.master, chunk, sizeof chunk) > 0) {
    }
  }
  int status = 0;
  const bool ended = ::waitpid(pid, &status, 0) == pid;
  if (terminal.master >= 0) ::close(terminal.master);
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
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
                     Streams::OutputIsTheFile);
}

RunFigures runCommandLine(const std::filesystem::path& corpus,
                          const std::filesystem::path& workDir) {
  const std::filesystem::path target = workDir / "command-line.prn";
  return timeProgram({kProgramPath, "--no-config", "--printer", target.string(), corpus.string()},
                     target, Streams::Discarded);
}

RunFigures runCommandLineOnTerminal(const std::filesystem::path& corpus,
                                    const std::filesystem::path& workDir) {
  const std::filesystem::path target = workDir / "command-line-terminal.prn";
  return timeProgram({kProgramPath, "--no-config", "--printer", target.string(), corpus.string()},
                     target, Streams::Terminal);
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
  RunFigures figures = timeProgram(std::move(args), target, Streams::Discarded);
  figures.lines = names.size();
  return figures;
}

}  // namespace tarvelin::bench

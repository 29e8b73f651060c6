/*
 * Runs a program or an interactive shell in a detached tmux session, so that tests can type at a
 * real terminal and read what it shows. Each pane has a temporary directory holding its server's
 * socket, which must exist before the session starts. Every later operation is a separate tmux
 * command sent through that socket by runCommand(). The screen changes in its own time, so the
 * waiting methods capture it again and again until a condition holds or patience runs out.
 */
#include "tmux_pane.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tarvelin::host::testing {

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded CI machine; the waits end as soon as the condition holds.
constexpr auto kPatience = 15s;
constexpr auto kPollInterval = 20ms;

// The child writes through a duplicate of this descriptor, which shares its file offset, so the
// offset stands at the end of the output and must go back to the start before reading.
std::string readFrom(int fd) {
  ::lseek(fd, 0, SEEK_SET);
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, got);
  return text;
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
  // quote added and the quoting reopened: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

CommandResult runCommand(const std::vector<std::string>& argv, const std::string& inputFile) {
  // The output goes to files rather than pipes: a tmux server started by the command keeps
  // its descriptors, so a pipe would never reach its end.
  char outPattern[] = "/tmp/tarvelin-e2e-out-XXXXXX";
  char errPattern[] = "/tmp/tarvelin-e2e-err-XXXXXX";
  // The names are removed as soon as both files are open; the descriptors keep the contents
  // reachable until they are closed.
  const int out = ::mkstemp(outPattern);
  const int err = ::mkstemp(errPattern);
  if (out < 0 || err < 0) throw std::runtime_error("mkstemp");
  ::unlink(outPattern);
  ::unlink(errPattern);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which must stay unchanged until the spawn has
  // returned.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, with 0 for success, and looks the command up in
  // PATH.
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CommandResult result;
  if (spawned == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A command ended by a signal has no exit status and is reported as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFrom(out);
    result.err = readFrom(err);
  }
  ::close(out);
  ::close(err);
  // Thrown only after both descriptors are closed, so a failed start does not leak them.
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  return result;
}

TmuxPane::TmuxPane(int columns, int rows, const std::vector<std::string>& programArguments) {
  makeDirectory();
  std::string command = shellQuoted(TARVELIN_BINARY);
  for (const std::string& argument : programArguments) command += " " + shellQuoted(argument);
  // The shell survives the interrupt key that reaches its whole process group, so that it can
  // report how the program ended.
  const std::string script = directory_ + "/run.sh";
  // The temporary stream closes the script at the end of this statement, before it is made
  // executable and run. The trap runs an empty command instead of ignoring the signal, because an
  // ignored signal would stay ignored in the program under test. The final sleep keeps the pane
  // open so its last screen can still be read.
  std::ofstream(script) << "#!/bin/sh\n"
                           "trap : INT\n"
                           "cd "
                        << shellQuoted(directory_)
                        << "\n"
                           "stty -g > stty.before\n"
                        << command
                        << "\n"
                           "status=$?\n"
                           // The mode is recorded before the status is shown, so a test
                           // that sees the status can read it at once.
                           "stty -g > stty.after\n"
                           "echo \"exit status $status\"\n"
                           "exec sleep 600\n";
  ::chmod(script.c_str(), 0755);
  start(columns, rows, {script});
}

TmuxPane::TmuxPane(Shell, int columns, int rows) {
  makeDirectory();
  // Without the startup files and with a fixed prompt, the screen does not depend on the user's
  // own shell settings.
  start(columns, rows, {"env", "PS1=$ ", "bash", "--norc", "--noprofile", "-i"});
  // Files the shell creates by relative name then land where readFile() looks.
  tmux({"send-keys", "-l", "cd " + shellQuoted(directory_) + "\n"});
}

void TmuxPane::makeDirectory() {
  char pattern[] = "/tmp/tarvelin-e2e-XXXXXX";
  // mkdtemp replaces the X's in the array itself, so the name can be copied only after the call.
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  directory_ = pattern;
  // The server's socket lives in the directory, so it goes with it.
  socket_ = directory_ + "/tmux.socket";
}

void TmuxPane::start(int columns, int rows, const std::vector<std::string>& command) {
  std::vector<std::string> arguments{
      "new-session",   "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-e",
      "LC_ALL=C.UTF-8"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  const CommandResult started = tmux(arguments);
  if (started.status != 0) throw std::runtime_error("tmux new-session: " + started.err);
}

TmuxPane::~TmuxPane() {
  // The server has to go first: it is reached through the socket in the directory removed below.
  tmux({"kill-server"});
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

CommandResult TmuxPane::tmux(std::vector<std::string> arguments) {
  // Dropping TMUX, naming the socket and reading an empty configuration keep the pane apart from
  // any tmux session the tests themselves run in.
  std::vector<std::string> argv{"env", "-u", "TMUX", "tmux", "-S", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runCommand(argv);
}

std::vector<std::string> TmuxPane::rows() {
  std::vector<std::string> lines;
  std::istringstream text(tmux({"capture-pane", "-p"}).out);
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  return lines;
}

bool TmuxPane::waitUntil(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < giveUp) {
    if (condition()) return true;
    std::this_thread::sleep_for(kPollInterval);
  }
  // One last look, since the condition may have come true during the final sleep.
  return condition();
}

bool TmuxPane::waitFor(const std::function<bool(const std::vector<std::string>&)>& condition) {
  // The rows are captured anew at each poll; a single capture would never change.
  return waitUntil([&] { return condition(rows()); });
}

bool TmuxPane::waitForText(std::string_view text) {
  return waitFor([&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

bool TmuxPane::waitForRow(std::string_view text) {
  return waitFor([&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      // The whole row must match, apart from trailing blanks, where waitForText() accepts the text
      // anywhere in a row.
      if (line == text) return true;
    }
    return false;
  });
}

void TmuxPane::type(std::string_view literal) {
  // With -l the text is not looked up as key names, so "Enter" is typed as five letters; press()
  // sends the key.
  tmux({"send-keys", "-l", std::string(literal)});
}

void TmuxPane::press(std::initializer_list<std::string_view> keyNames) {
  for (std::string_view key : keyNames) tmux({"send-keys", std::string(key)});
}

PaneCursor TmuxPane::cursor() {
  std::istringstream text(
      tmux({"display-message", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}"}).out);
  PaneCursor cursor;
  int visible = 0;
  text >> cursor.column >> cursor.row >> visible;
  cursor.visible = visible != 0;
  return cursor;
}

void TmuxPane::resize(int columns, int rows) {
  tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

pid_t TmuxPane::childOfShell() {
  std::istringstream text(tmux({"display-message", "-p", "#{pane_pid}"}).out);
  pid_t shell = 0;
  text >> shell;
  // The kernel lists children per thread, and the main thread's id equals the process id, hence
  // the same number twice. Only the first child is read; the result is 0 if there is none.
  std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

std::string TmuxPane::readFile(const std::string& name) const {
  // A file that cannot be opened gives an empty string, just like an empty file.
  std::ifstream file(directory_ + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string TmuxPane::picture() {
  std::string text;
  // The bar marks where each row begins, so empty rows and leading blanks show up in a failure
  // message.
  for (const std::string& line : rows()) text += "|" + line + "\n";
  return text;
}

}  // namespace tarvelin::host::testing

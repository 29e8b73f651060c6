#pragma once

// Runs the real program in a tmux pane on a private tmux server, whose socket sits in a
// directory of the pane's own, so a test can look at the terminal the user would see and type
// at it. The server is killed and the directory removed when the pane goes.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin::host::testing {

struct CommandResult {
  int status = -1;  // the exit status, or -1 when the command did not exit normally
  std::string out;
  std::string err;
};

// Runs `argv` with standard input from `inputFile`, capturing its output.
CommandResult runCommand(const std::vector<std::string>& argv,
                         const std::string& inputFile = "/dev/null");

struct PaneCursor {
  int column = 0;  // from 0
  int row = 0;     // from 0
  bool visible = false;
};

class TmuxPane {
 public:
  // The program, run in a fresh directory by a shell that records the terminal's mode before
  // and after it and then prints "exit status N".
  TmuxPane(int columns, int rows, const std::vector<std::string>& programArguments = {});
  // An interactive shell with job control and the prompt "$ ", started in the directory.
  struct Shell {};
  TmuxPane(Shell, int columns, int rows);
  ~TmuxPane();
  TmuxPane(TmuxPane&&) = delete;

  const std::string& directory() const { return directory_; }
  // The pane's rows, top first, without trailing blanks.
  std::vector<std::string> rows();
  // Wait (up to a generous limit) until `condition` holds, in general or for the pane's rows.
  bool waitUntil(const std::function<bool()>& condition);
  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& condition);
  bool waitForText(std::string_view text);
  // A row that is exactly `text` (a shell's answer, say, rather than the command that asked).
  bool waitForRow(std::string_view text);
  void type(std::string_view literal);
  void press(std::initializer_list<std::string_view> keyNames);
  PaneCursor cursor();
  void resize(int columns, int rows);
  // The process running in the pane's shell (the program), 0 when there is none.
  pid_t childOfShell();
  std::string readFile(const std::string& name) const;
  // The pane as text, for failure messages.
  std::string picture();

 private:
  void makeDirectory();
  void start(int columns, int rows, const std::vector<std::string>& command);
  CommandResult tmux(std::vector<std::string> arguments);

  std::string directory_;
  std::string socket_;
};

}  // namespace tarvelin::host::testing

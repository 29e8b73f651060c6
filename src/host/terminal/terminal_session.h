#pragma once

// The terminal taken over for the program's screen, as an RAII guard: the constructor saves
// the shell's mode and starts curses on standard input and output; finish() (or, failing
// that, the destructor) gives the terminal back in its normal mode. While the session runs,
// the crash path can give it back too.

#include <termios.h>

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/terminal/key_table.h"
#include "host/terminal/signals.h"
#include "host/terminal/text_display.h"

struct screen;

namespace tarvelin::host {

// The program cannot run here: no terminal, or one of a type nobody describes.
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalSession {
 public:
  explicit TerminalSession(SignalRouter& signals);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // The key sequences of the terminal's description that the built-in table lacks.
  std::span<const KeySequence> keySequences() const { return keys_; }

  // The display the crash path leaves on the screen.
  void watchDisplay(const TextDisplay* display) { emergency_.display = display; }

  // After SIGWINCH: takes the terminal's new size.
  void updateSize();
  // Ctrl-Z: gives the terminal back and stops; returns when continued, with the terminal taken
  // again. The screen must then be redrawn whole.
  void suspend();
  // After the process was stopped and continued from outside: takes the terminal's mode again.
  void retake();
  // The end: the terminal in its normal mode and `last` written on it, with the cursor where
  // the program left its own.
  void finish(const TextDisplay& last);

  // Sets the cursor's style, where the terminal can; cheap when the style is already set.
  void setCursorStyle(CursorShape shape);
  void ringBell();

 private:
  void takeProgramMode();
  void collectKeySequences();
  void prepareEmergencyRestore();
  void resetCursorStyle();

  SignalRouter& signals_;
  ::screen* screen_ = nullptr;
  termios shellMode_{};
  int rows_ = 24;
  int columns_ = 80;
  bool hasAlternateScreen_ = false;
  std::string clearSequence_;
  std::vector<std::string> keyBytes_;
  std::vector<KeySequence> keys_;
  EmergencyRestore emergency_;
  enum class StyleState : std::uint8_t { Unknown, Underline, Block } style_ = StyleState::Unknown;
  bool styleChanged_ = false;
  bool finished_ = false;
};

}  // namespace tarvelin::host

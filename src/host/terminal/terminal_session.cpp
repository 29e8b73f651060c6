#include "host/terminal/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/terminal/key_decoder.h"
#include "host/terminal/screen_dump.h"

namespace tarvelin::host {

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
// DECSCUSR styles: blinking block and blinking underline, as the PC's cursor blinks.
constexpr int kBlockStyle = 1;
constexpr int kUnderlineStyle = 3;

struct KeyCapability {
  const char* name;
  platform::KeyPair key;
};

constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", platform::extendedKey(platform::scan::kUp)},
    {"kcud1", platform::extendedKey(platform::scan::kDown)},
    {"kcuf1", platform::extendedKey(platform::scan::kRight)},
    {"kcub1", platform::extendedKey(platform::scan::kLeft)},
    {"khome", platform::extendedKey(platform::scan::kHome)},
    {"kend", platform::extendedKey(platform::scan::kEnd)},
    {"kich1", platform::extendedKey(platform::scan::kIns)},
    {"kdch1", platform::extendedKey(platform::scan::kDel)},
    {"kpp", platform::extendedKey(platform::scan::kPgUp)},
    {"knp", platform::extendedKey(platform::scan::kPgDn)},
    {"kf1", platform::extendedKey(platform::scan::kF1)},
    {"kf2", platform::extendedKey(platform::scan::kF1 + 1)},
    {"kf3", platform::extendedKey(platform::scan::kF1 + 2)},
    {"kf4", platform::extendedKey(platform::scan::kF1 + 3)},
    {"kf5", platform::extendedKey(platform::scan::kF1 + 4)},
    {"kf6", platform::extendedKey(platform::scan::kF1 + 5)},
    {"kf7", platform::extendedKey(platform::scan::kF1 + 6)},
    {"kf8", platform::extendedKey(platform::scan::kF1 + 7)},
    {"kf9", platform::extendedKey(platform::scan::kF1 + 8)},
    {"kf10", platform::extendedKey(platform::scan::kF10)},
    {"kf11", platform::extendedKey(platform::scan::kF11)},
    {"kf12", platform::extendedKey(platform::scan::kF12)},
    {"kLFT5", platform::extendedKey(platform::scan::kCtrlLeft)},
    {"kRIT5", platform::extendedKey(platform::scan::kCtrlRight)},
    {"kHOM5", platform::extendedKey(platform::scan::kCtrlHome)},
    {"kEND5", platform::extendedKey(platform::scan::kCtrlEnd)},
    {"kNXT5", platform::extendedKey(platform::scan::kCtrlPgDn)},
    {"kPRV5", platform::extendedKey(keys::kCtrlPgUp)},
    {"kcbt", platform::extendedKey(keys::kBackTab)},
    {"kent", platform::keyPairFor(0x0D)},
};

// A string capability of the terminal, or empty when it has none.
std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// The capability without its padding marks ($<5>, $<2*/>), which only slow serial
// terminals needed; the emergency path writes capabilities without the library's help.
std::string withoutPadding(std::string_view sequence) {
  std::string plain;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    if (sequence[i] == '$' && i + 1 < sequence.size() && sequence[i + 1] == '<') {
      const std::size_t close = sequence.find('>', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    plain += sequence[i];
  }
  return plain;
}

// False only for a known terminal type without cursor addressing; an unknown type is left for
// the screen's set-up to report.
bool canPlaceTheCursor() {
  int error = 0;
  if (setupterm(nullptr, kOutputFd, &error) != OK) return true;
  const bool can = !capability("cup").empty();
  del_curterm(cur_term);
  return can;
}

bool isUtf8(const char* codeset) {
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The glyphs are Unicode, so the program needs a UTF-8 character type. Only the character type
// is taken from the environment; numbers and the rest keep the C conventions.
void chooseUtf8CharacterType() {
  std::setlocale(LC_CTYPE, "");
  if (!isUtf8(nl_langinfo(CODESET))) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

TerminalSession::TerminalSession(SignalRouter& signals) : signals_(signals) {
  if (::isatty(kInputFd) == 0 || ::isatty(kOutputFd) == 0) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  chooseUtf8CharacterType();
  ::tcgetattr(kInputFd, &shellMode_);
  // The screen is drawn at places, so a terminal that cannot be told where is no use. Asked
  // before the screen is set up, which would already write to the terminal.
  if (!canPlaceTheCursor()) {
    const char* type = std::getenv("TERM");
    throw TerminalUnavailable(std::string("the terminal type \"") + (type ? type : "") +
                              "\" cannot place the cursor");
  }
  // The size the terminal reports wins over LINES and COLUMNS left in the environment.
  use_tioctl(TRUE);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    const char* type = std::getenv("TERM");
    throw TerminalUnavailable(std::string("the terminal type \"") + (type ? type : "") +
                              "\" is not known");
  }
  set_term(screen_);
  try {
    takeProgramMode();
    if (has_colors()) {
      start_color();
      use_default_colors();
    }
    rows_ = LINES;
    columns_ = COLS;
    hasAlternateScreen_ = !capability("smcup").empty();
    clearSequence_ = withoutPadding(capability("clear"));
    collectKeySequences();
    prepareEmergencyRestore();
  } catch (...) {
    // The destructor does not run for a guard that was never finished being built.
    endwin();
    ::tcsetattr(kInputFd, TCSADRAIN, &shellMode_);
    delscreen(screen_);
    throw;
  }
  signals_.setEmergencyRestore(&emergency_);
}

TerminalSession::~TerminalSession() {
  signals_.setEmergencyRestore(nullptr);
  if (!finished_) {
    resetCursorStyle();
    endwin();
    ::tcsetattr(kInputFd, TCSADRAIN, &shellMode_);
  }
  delscreen(screen_);
}

void TerminalSession::takeProgramMode() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);
  // Ctrl-C stays the interrupt key and Ctrl-Z the suspend key. Ctrl-S, Ctrl-Q and Ctrl-\ are
  // keys of their own on a PC, so flow control and the quit key are off; and a Ctrl-C must not
  // throw away output on its way to the screen, or the screen would differ from what curses
  // believes it shows.
  termios mode{};
  if (::tcgetattr(kOutputFd, &mode) == 0) {
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    mode.c_lflag |= NOFLSH;
    ::tcsetattr(kOutputFd, TCSADRAIN, &mode);
  }
  def_prog_mode();
}

void TerminalSession::collectKeySequences() {
  std::vector<std::string> bytes;
  std::vector<platform::KeyPair> pairs;
  for (const KeyCapability& cap : kKeyCapabilities) {
    std::string sequence = capability(cap.name);
    if (sequence.empty()) continue;
    bytes.push_back(std::move(sequence));
    pairs.push_back(cap.key);
  }
  // The views point into keyBytes_, which is not changed again.
  keyBytes_ = std::move(bytes);
  std::vector<KeySequence> candidates;
  for (std::size_t i = 0; i < keyBytes_.size(); ++i) candidates.push_back({keyBytes_[i], pairs[i]});
  keys_ = selectExtraSequences(candidates);
}

void TerminalSession::prepareEmergencyRestore() {
  emergency_.terminalFd = kInputFd;
  emergency_.outputFd = kOutputFd;
  emergency_.shellMode = shellMode_;
  std::string leave = withoutPadding(capability("sgr0")) + withoutPadding(capability("Se")) +
                      withoutPadding(capability("cnorm"));
  leave += hasAlternateScreen_ ? withoutPadding(capability("rmcup")) : clearSequence_;
  emergency_.leaveLength = std::min(leave.size(), emergency_.leaveSequence.size());
  std::copy_n(leave.data(), emergency_.leaveLength, emergency_.leaveSequence.data());
}

void TerminalSession::updateSize() {
  winsize size{};
  if (::ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  rows_ = LINES;
  columns_ = COLS;
}

void TerminalSession::suspend() {
  resetCursorStyle();
  endwin();
  ::tcsetattr(kInputFd, TCSADRAIN, &shellMode_);
  signals_.stopProcess();
  // Back: the next screen update takes the program mode again; the size may have changed.
  reset_prog_mode();
  updateSize();
}

void TerminalSession::retake() {
  reset_prog_mode();
  style_ = StyleState::Unknown;
  updateSize();
}

void TerminalSession::finish(const TextDisplay& last) {
  if (finished_) return;
  finished_ = true;
  signals_.setEmergencyRestore(nullptr);
  resetCursorStyle();
  endwin();
  ::tcsetattr(kInputFd, TCSADRAIN, &shellMode_);
  // Without an alternate screen the program's screen is still there, with the cursor at its
  // bottom; it is written again from the top so the shell's prompt comes right after it.
  if (!hasAlternateScreen_) writeAll(kOutputFd, clearSequence_.data(), clearSequence_.size());
  writeDisplayRows(kOutputFd, last);
}

void TerminalSession::setCursorStyle(CursorShape shape) {
  const StyleState wanted = shape == CursorShape::Block ? StyleState::Block : StyleState::Underline;
  if (style_ == wanted) return;
  const std::string setStyle = capability("Ss");
  if (setStyle.empty()) return;
  putp(tiparm(setStyle.c_str(), shape == CursorShape::Block ? kBlockStyle : kUnderlineStyle));
  style_ = wanted;
  styleChanged_ = true;
}

void TerminalSession::resetCursorStyle() {
  if (!styleChanged_) return;
  const std::string reset = capability("Se");
  if (!reset.empty()) putp(reset.c_str());
  styleChanged_ = false;
  style_ = StyleState::Unknown;
}

void TerminalSession::ringBell() {
  beep();
}

}  // namespace tarvelin::host

// The real program in a real terminal (a tmux pane on a private server), listing a file to a
// FIFO printer that the test reads at its own pace, so that the listing is still running,
// and waiting for the printer, when a signal comes: SIGTERM or SIGHUP end the program in
// order, a resized window is redrawn, Ctrl-Z gives the terminal back until the program is
// resumed. Each time the terminal ends in the mode it had, and the printer's bytes on the FIFO
// are the byte stream of the listing, as the test machine's printer records it, up to where
// the program was. A device that takes nothing shows its fault on the listing it belongs to,
// and a terminal device read slowly keeps the progress line and the abort key at its pace.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "fifo_reader.h"
#include "host/temp_dir.h"
#include "host/tmux_pane.h"
#include "host/unique_fd.h"
#include "listing_files.h"
#include "rig.h"

namespace tarvelin::reliability {
namespace {

namespace fs = std::filesystem;
using host::testing::TmuxPane;
using hosttest::TempDir;
using hosttest::writeFile;

constexpr std::uint8_t kDriveD = 4;
constexpr std::size_t kProgressRow = 19;  // row 20, counted from 0
constexpr std::size_t kPromptRow = 15;
constexpr int kSignalStatusBase = 128;
constexpr std::string_view kProgressText = "Printing line #";
// The listing has printed this much before the test stops reading.
constexpr std::size_t kReadBeforeTheSignal = 100 * 1024;
constexpr std::size_t kReadBeforeTheAbort = 150 * 1024;
// A slow printer: this many bytes each 5 ms.
constexpr std::size_t kSlowChunk = 512;
// How far the progress line may run ahead of what the printer has taken.
constexpr int kMostLinesAhead = 5;

std::string rowOf(const std::vector<std::string>& rows, std::size_t index) {
  return index < rows.size() ? rows[index] : std::string();
}

// The line number the progress row shows, 0 when it shows none.
int progressShown(const std::vector<std::string>& rows) {
  const std::string row = rowOf(rows, kProgressRow);
  const std::size_t at = row.find(kProgressText);
  return at == std::string::npos ? 0 : std::atoi(row.c_str() + at + kProgressText.size());
}

// Where the printing of the line numbered `number` begins in the byte stream, searched from
// `from` on.
std::size_t positionOfLine(const std::string& stream, int number, std::size_t from = 0) {
  const std::string start = "\n" + std::to_string(number) + " PRINT ";
  const std::size_t at = stream.find(start, from);
  return at == std::string::npos ? stream.size() : at + 1;
}

// The number of the line whose printing the byte at `offset` of the stream belongs to.
int lineNumberAt(const std::string& stream, std::size_t offset) {
  int number = 10;
  std::size_t start = 0;
  for (;;) {
    const std::size_t next = positionOfLine(stream, number + 10, start);
    if (next > offset) return number;
    number += 10;
    start = next;
  }
}

// The start-up screen's prompt with nothing typed, and no listing's progress below it.
bool showsAFreshPrompt(const std::vector<std::string>& rows) {
  const std::string prompt(kFileNamePrompt);
  return rowOf(rows, kPromptRow) == prompt.substr(0, prompt.find_last_not_of(' ') + 1) &&
         rowOf(rows, kProgressRow).empty();
}

void expectTerminalModeRestored(const std::string& before, const std::string& after) {
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(after, before);
}

// The pane's shell reports the exit status before it records the terminal's mode again.
void expectTerminalModeRestored(TmuxPane& pane) {
  EXPECT_TRUE(pane.waitUntil([&] { return !pane.readFile("stty.after").empty(); }));
  expectTerminalModeRestored(pane.readFile("stty.before"), pane.readFile("stty.after"));
}

class TerminalSignalTest : public ::testing::Test {
 protected:
  TerminalSignalTest() {
    fs::create_directory(files / "d");
    writeFile(files / "d" / "big.txt", listing);
    writeFile(files / "d" / "small.txt", listingFile(12, 'S'));
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Open before the program starts, so that it finds a reader at once.
    reader = std::make_unique<FifoReader>(fifo);
    EXPECT_TRUE(reader->open());
  }

  std::vector<std::string> arguments() const {
    return {"--printer", fifo.string(), "--drive", "D=" + (files / "d").string()};
  }
  std::string commandLine() const {
    std::string line = TARVELIN_BINARY;
    for (const std::string& argument : arguments()) line += " " + argument;
    return line;
  }

  // What the program sends for the listing, as the test machine's printer records it.
  std::string reference() const {
    Rig rig;
    rig.vm.addFile("big.txt", listing, kDriveD);
    rig.answers({"d:big.txt"});
    EXPECT_EQ(rig.run(), ExitKind::Normal);
    return rig.vm.printed();
  }

  static bool waitForFreshPrompt(TmuxPane& pane) { return pane.waitFor(showsAFreshPrompt); }

  // Starts the listing and returns once the program waits for the printer in the middle of
  // it: the test has read part of it and then stopped reading, and the pipe is full.
  void listUntilThePrinterWaits(TmuxPane& pane) {
    ASSERT_TRUE(waitForFreshPrompt(pane)) << pane.picture();
    pane.type("d:big.txt");
    pane.press({"Enter"});
    ASSERT_TRUE(reader->drainUntil(kReadBeforeTheSignal)) << pane.picture();
    ASSERT_TRUE(reader->waitUntilFull()) << pane.picture();
    // The screen is up to date while the program waits, and keeps the pace of the reader: it
    // shows the line being written past what the reader took and the pipe holds, or one of
    // the few after it. What the pipe holds is read again each time, since on a busy machine
    // the program may still be filling it when the test first finds it full.
    int first = 0;
    int last = 0;
    ASSERT_TRUE(pane.waitFor([&](const auto& rows) {
      const std::size_t taken = reader->received().size() + reader->held();
      first = lineNumberAt(expected, taken);
      last = first + kMostLinesAhead * 10;
      const int shown = progressShown(rows);
      return shown >= first && shown <= last;
    })) << "lines "
        << first << " to " << last << "\n"
        << pane.picture();
  }

  void expectAPrefixOfTheListing(const std::string& received) {
    ASSERT_LE(received.size(), expected.size());
    EXPECT_EQ(received, expected.substr(0, received.size()));
  }

  // Many times what the pipe and the printer's buffer hold.
  const std::string listing = listingFile(6000);
  const std::string expected = reference();
  TempDir files;
  const fs::path fifo = files / "lpt1";
  std::unique_ptr<FifoReader> reader;
};

class TerminationTest : public TerminalSignalTest, public ::testing::WithParamInterface<int> {
 protected:
  std::string exitStatus() const {
    return "exit status " + std::to_string(kSignalStatusBase + GetParam());
  }
};

TEST_P(TerminationTest, WhileThePrinterTakesNothingTheProgramEndsInOrder) {
  TmuxPane pane(80, 25, arguments());
  listUntilThePrinterWaits(pane);
  const std::size_t readBefore = reader->received().size();
  ASSERT_EQ(::kill(pane.childOfShell(), GetParam()), 0);
  // The printer's own time-out is longer than the pane's patience: the program must end
  // while the printer is still taking nothing.
  ASSERT_TRUE(pane.waitForText("exit status")) << pane.picture();
  EXPECT_NE(pane.picture().find(exitStatus()), std::string::npos) << pane.picture();
  expectTerminalModeRestored(pane);
  EXPECT_GT(progressShown(pane.rows()), 0) << "the last screen stays: " << pane.picture();

  // What the pipe held when the program ended is the listing so far.
  ASSERT_TRUE(reader->drainToTheEnd());
  EXPECT_GT(reader->received().size(), readBefore);
  expectAPrefixOfTheListing(reader->received());
}

TEST_P(TerminationTest, WhileThePrinterTakesBytesEveryByteAcceptedReachesIt) {
  TmuxPane pane(80, 25, arguments());
  listUntilThePrinterWaits(pane);
  // Held still while the pipe is emptied and the signal is sent, then let go with the
  // printer taking bytes again.
  const pid_t program = pane.childOfShell();
  ASSERT_EQ(::kill(program, SIGSTOP), 0);
  ASSERT_TRUE(pane.waitUntil([&] {
    std::ifstream stat("/proc/" + std::to_string(program) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return state == "T";
  }));
  reader->drain();
  ASSERT_EQ(::kill(program, GetParam()), 0);
  bool drained = false;
  std::thread printer([&] { drained = reader->drainToTheEnd(); });
  ASSERT_EQ(::kill(program, SIGCONT), 0);
  const bool ended = pane.waitForText("exit status");
  printer.join();
  ASSERT_TRUE(ended) << pane.picture();
  ASSERT_TRUE(drained);
  EXPECT_NE(pane.picture().find(exitStatus()), std::string::npos) << pane.picture();
  expectTerminalModeRestored(pane);

  // Every line before the one the screen shows last was accepted and is there; nothing of a
  // line after it is (the shown line itself may be there whole, up to its line end).
  const int shown = progressShown(pane.rows());
  ASSERT_GT(shown, 0) << pane.picture();
  expectAPrefixOfTheListing(reader->received());
  EXPECT_GE(reader->received().size(), positionOfLine(expected, shown));
  EXPECT_LE(reader->received().size(), positionOfLine(expected, shown + 10));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& test) {
                           return test.param == SIGTERM ? "Sigterm" : "Sighup";
                         });

// The other signals whose default would end the process, sent while the program waits at its
// prompt, end it in order as SIGTERM does: the terminal has the mode it had before and the
// exit status is 128 + the signal.
class PromptSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(PromptSignalTest, EndsTheProgramInOrderWithTheTerminalGivenBack) {
  TmuxPane pane(80, 25);
  const std::string prompt(kFileNamePrompt);
  ASSERT_TRUE(pane.waitForRow(prompt.substr(0, prompt.find_last_not_of(' ') + 1)))
      << pane.picture();
  ASSERT_EQ(::kill(pane.childOfShell(), GetParam()), 0);
  ASSERT_TRUE(pane.waitForText("exit status")) << pane.picture();
  EXPECT_NE(pane.picture().find("exit status " + std::to_string(kSignalStatusBase + GetParam())),
            std::string::npos)
      << pane.picture();
  expectTerminalModeRestored(pane);
}

INSTANTIATE_TEST_SUITE_P(Signals, PromptSignalTest,
                         ::testing::Values(SIGUSR1, SIGALRM, SIGRTMIN + 2), [](const auto& test) {
                           const int signal = test.param;
                           if (signal >= SIGRTMIN) return "Rt" + std::to_string(signal - SIGRTMIN);
                           return std::string(sigabbrev_np(signal));
                         });

TEST_F(TerminalSignalTest, ResizedWhileThePrinterWaitsAndTheListingGoesOnToItsEnd) {
  TmuxPane pane(80, 25, arguments());
  listUntilThePrinterWaits(pane);
  // Too narrow for the screen, while the printer still keeps the program waiting.
  pane.resize(60, 25);
  ASSERT_TRUE(pane.waitForText("Please make this window larger")) << pane.picture();
  pane.resize(100, 30);
  ASSERT_TRUE(pane.waitFor([](const auto& rows) { return progressShown(rows) > 0; }))
      << pane.picture();

  bool drained = false;
  std::thread printer([&] { drained = reader->drainToTheEnd(); });
  const bool backAtThePrompt = waitForFreshPrompt(pane);
  if (backAtThePrompt) pane.press({"Enter"});
  const bool ended = pane.waitForText("exit status 0");
  printer.join();
  ASSERT_TRUE(backAtThePrompt) << pane.picture();
  ASSERT_TRUE(ended) << pane.picture();
  ASSERT_TRUE(drained);
  expectTerminalModeRestored(pane);
  EXPECT_EQ(reader->received(), expected);
}

TEST_F(TerminalSignalTest, SuspendedWhileThePrinterWaitsAndResumedTheListingGoesOnToItsEnd) {
  TmuxPane pane(TmuxPane::Shell{}, 80, 25);
  ASSERT_TRUE(pane.waitForText("$ ")) << pane.picture();
  pane.type("stty -g > before; " + commandLine() + "\n");
  listUntilThePrinterWaits(pane);

  pane.press({"C-z"});
  ASSERT_TRUE(pane.waitForText("Stopped")) << pane.picture();
  pane.type("stty -g > stopped; echo saved\n");
  ASSERT_TRUE(pane.waitForRow("saved")) << pane.picture();
  expectTerminalModeRestored(pane.readFile("before"), pane.readFile("stopped"));

  pane.type("fg\n");
  ASSERT_TRUE(pane.waitFor([](const auto& rows) { return progressShown(rows) > 0; }))
      << pane.picture();
  bool drained = false;
  std::thread printer([&] { drained = reader->drainToTheEnd(); });
  const bool backAtThePrompt = waitForFreshPrompt(pane);
  if (backAtThePrompt) pane.press({"Enter"});
  // What is typed while the program runs is the program's to read, so the shell's command
  // waits until the program has gone.
  const bool gone = backAtThePrompt && pane.waitUntil([&] { return pane.childOfShell() == 0; });
  if (gone) pane.type("stty -g > after; echo done\n");
  const bool ended = gone && pane.waitForRow("done");
  printer.join();
  ASSERT_TRUE(backAtThePrompt) << pane.picture();
  ASSERT_TRUE(gone) << pane.picture();
  ASSERT_TRUE(ended) << pane.picture();
  ASSERT_TRUE(drained);
  expectTerminalModeRestored(pane.readFile("before"), pane.readFile("after"));
  EXPECT_EQ(reader->received(), expected);
}

TEST_F(TerminalSignalTest, AFullDeviceShowsItsFaultOnTheListingAtTheCompressedModeByte) {
  // The missing name would be 53; the byte sent before the file is opened fails first.
  TmuxPane pane(80, 25, {"--printer", "/dev/full", "--drive", "D=" + (files / "d").string()});
  ASSERT_TRUE(waitForFreshPrompt(pane)) << pane.picture();
  pane.type("d:missing.txt");
  ASSERT_TRUE(pane.waitFor([](const auto& rows) {
    return rowOf(rows, kPromptRow) == std::string(kFileNamePrompt) + "d:missing.txt";
  })) << pane.picture();
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitFor([](const auto& rows) {
    return rowOf(rows, kProgressRow).find("Error  25   Please correct") != std::string::npos;
  })) << pane.picture();
  pane.press({"Enter"});
  ASSERT_TRUE(waitForFreshPrompt(pane)) << pane.picture();
  pane.press({"Enter"});
  ASSERT_TRUE(pane.waitForText("exit status 0")) << pane.picture();
  // Told on the listing, so not again at the end.
  EXPECT_EQ(pane.picture().find("did not all reach"), std::string::npos) << pane.picture();
  expectTerminalModeRestored(pane);
}

// A terminal device as the printer (a pty whose other end the test reads on a thread of its
// own, slowly): the program keeps the pace of what the reader takes, up to what the kernel
// holds for the pty, and the bytes arrive as they were sent, with no line end processed.
class PtyReader {
 public:
  PtyReader() {
    int controllerFd = -1;
    int terminalFd = -1;
    char name[256] = {};
    EXPECT_EQ(::openpty(&controllerFd, &terminalFd, name, nullptr, nullptr), 0);
    controller_.reset(controllerFd);
    terminal_.reset(terminalFd);
    name_ = name;
    ::fcntl(controller_.get(), F_SETFL, O_NONBLOCK);
    // Kept from the tmux server started after it, which would otherwise hold the terminal
    // end open for as long as it runs.
    ::fcntl(controller_.get(), F_SETFD, FD_CLOEXEC);
    ::fcntl(terminal_.get(), F_SETFD, FD_CLOEXEC);
  }
  ~PtyReader() { stop(); }

  const std::string& name() const { return name_; }

  // What the kernel holds for the pty in the program's raw mode: written with nobody reading
  // until it takes no more, then read back. The line is left as a shell leaves it, with its
  // output processed, for the program to make raw.
  std::size_t measureCapacity() {
    termios cooked{};
    ::tcgetattr(terminal_.get(), &cooked);
    cooked.c_oflag |= OPOST | ONLCR;
    termios raw = cooked;
    ::cfmakeraw(&raw);
    ::tcsetattr(terminal_.get(), TCSANOW, &raw);
    const int flags = ::fcntl(terminal_.get(), F_GETFL);
    ::fcntl(terminal_.get(), F_SETFL, flags | O_NONBLOCK);
    const std::string chunk(512, 'c');
    std::size_t written = 0;
    // The kernel moves what was written to the reader's side a little later, and then takes
    // more: only several refusals in a row mean it is full.
    for (int refusals = 0; refusals < 10;) {
      const ssize_t n = ::write(terminal_.get(), chunk.data(), chunk.size());
      if (n > 0) {
        written += static_cast<std::size_t>(n);
        refusals = 0;
      } else {
        ++refusals;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    ::fcntl(terminal_.get(), F_SETFL, flags);
    // All of it comes through, however late the kernel moves it.
    std::size_t read = 0;
    char buffer[4096];
    const auto giveUp = std::chrono::steady_clock::now() + FifoReader::kPatience;
    while (read < written && std::chrono::steady_clock::now() < giveUp) {
      const ssize_t n = ::read(controller_.get(), buffer, sizeof buffer);
      if (n > 0) {
        read += static_cast<std::size_t>(n);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    EXPECT_EQ(read, written);
    ::tcsetattr(terminal_.get(), TCSANOW, &cooked);
    return written;
  }

  // Reads `chunk` bytes at most every `interval` on a thread of its own, until paused.
  void startReading(std::size_t chunk, std::chrono::milliseconds interval) {
    thread_ = std::thread([this, chunk, interval] {
      std::vector<char> buffer(chunk);
      while (!stopping_) {
        if (!paused_) {
          const ssize_t n = ::read(controller_.get(), buffer.data(), buffer.size());
          if (n > 0) {
            const std::lock_guard lock(mutex_);
            received_.append(buffer.data(), static_cast<std::size_t>(n));
          }
        }
        idle_ = paused_.load();
        std::this_thread::sleep_for(interval);
      }
    });
  }
  // Returns once the thread reads no more.
  void pause() {
    paused_ = true;
    idle_ = false;
    while (!idle_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void resume() { paused_ = false; }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Takes what is left (after stop(), once the program has closed the pty): with the
  // terminal end closed here too, a read finds the end of what was written, the bytes still
  // on their way included. False if the end never comes.
  bool drainRest() {
    terminal_.reset();
    char buffer[4096];
    const auto giveUp = std::chrono::steady_clock::now() + FifoReader::kPatience;
    while (std::chrono::steady_clock::now() < giveUp) {
      const ssize_t n = ::read(controller_.get(), buffer, sizeof buffer);
      if (n > 0) {
        received_.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno == EIO) {
        return true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return false;
  }
  std::size_t receivedSize() {
    const std::lock_guard lock(mutex_);
    return received_.size();
  }
  std::string received() {
    const std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  host::UniqueFd controller_;
  // Held open, so that the other end reads "nothing yet" rather than an error between the
  // program's opens.
  host::UniqueFd terminal_;
  std::string name_;
  std::thread thread_;
  std::atomic<bool> paused_ = false;
  std::atomic<bool> idle_ = false;
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::string received_;
};

// Returns once the key typed last waits in the input of the program's terminal, or the
// program has taken it already: it was at a key test before it had to wait for the printer,
// and the listing it ended has given way to the prompt. (Had the form feed after it to wait
// for the printer, neither shows, and the wait ends at the pane's patience.)
void letTheKeyArrive(TmuxPane& pane) {
  const std::string input = "/proc/" + std::to_string(pane.childOfShell()) + "/fd/0";
  const host::UniqueFd terminal(::open(input.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK));
  pane.waitUntil([&] {
    int waiting = 0;
    return !terminal.valid() || (::ioctl(terminal.get(), FIONREAD, &waiting) == 0 && waiting > 0) ||
           showsAFreshPrompt(pane.rows());
  });
}

TEST_F(TerminalSignalTest, APtyReadSlowlyKeepsTheProgressLineAndTheAbortKeyAtItsPace) {
  PtyReader pty;
  const std::size_t capacity = pty.measureCapacity();
  ASSERT_GT(capacity, 0u);
  TmuxPane pane(80, 25, {"--printer", pty.name(), "--drive", "D=" + (files / "d").string()});
  ASSERT_TRUE(waitForFreshPrompt(pane)) << pane.picture();
  pty.startReading(kSlowChunk, std::chrono::milliseconds(5));
  pane.type("d:big.txt");
  pane.press({"Enter"});

  // The screen is looked at first, the reader after it: the reader has only taken more since
  // the screen was drawn, so the bound is never tighter than the one the screen was drawn at.
  int samples = 0;
  while (pty.receivedSize() < kReadBeforeTheAbort) {
    const int shown = progressShown(pane.rows());
    const std::size_t taken = pty.receivedSize() + capacity;
    if (shown == 0) continue;
    ++samples;
    const int bound = lineNumberAt(expected, taken) + kMostLinesAhead * 10;
    ASSERT_LE(shown, bound) << "taken " << taken << " of which the kernel held " << capacity << "\n"
                            << pane.picture();
  }
  EXPECT_GE(samples, 5);

  // The reader stops; the abort key waits for the line being written to get through.
  pty.pause();
  const std::size_t takenAtTheKey = pty.receivedSize();
  pane.type("x");
  letTheKeyArrive(pane);
  pty.resume();
  const bool backAtThePrompt = waitForFreshPrompt(pane);
  if (backAtThePrompt) pane.press({"Enter"});
  const bool ended = pane.waitForText("exit status 0");
  pty.stop();
  const bool drained = ended && pty.drainRest();
  ASSERT_TRUE(backAtThePrompt) << pane.picture();
  ASSERT_TRUE(ended) << pane.picture();
  ASSERT_TRUE(drained);
  expectTerminalModeRestored(pane);

  // At most the rest of the line that was being written past what the kernel held, and the
  // form feed; every byte as it was sent.
  const std::string received = pty.received();
  ASSERT_GT(received.size(), takenAtTheKey);
  EXPECT_EQ(received.find("\r\r\n"), std::string::npos);
  EXPECT_EQ(received.back(), '\x0c');
  expectAPrefixOfTheListing(received.substr(0, received.size() - 1));
  const int lineAtTheKey = lineNumberAt(expected, takenAtTheKey + capacity);
  EXPECT_LE(received.size(), positionOfLine(expected, lineAtTheKey + 10) + 1)
      << "taken " << takenAtTheKey << ", the kernel held " << capacity;
}

}  // namespace
}  // namespace tarvelin::reliability

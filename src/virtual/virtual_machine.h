#pragma once

// An in-memory PC for the tests: a grid of cells, a scripted keyboard, a virtual clock and
// speaker, in-memory disk files and a printer that records every byte it accepts and answers
// scripted statuses. Asynchronous events can be delivered at a chosen platform call.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/pc_keys.h"
#include "platform/platform.h"

namespace tarvelin::platform {

// The test script ran out: the program waited for a key that no test will ever type.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ToneEvent {
  std::uint64_t tick;     // fast ticks at the start
  std::uint16_t divisor;  // 0 for "speaker off"
};

// Platform calls at which an event can be delivered.
enum class Call : std::uint8_t {
  KeyTest,
  KeyRead,
  PrintChar,
  OpenFile,
  ReadRecord,
  CloseFile,
  WriteChar,
  ScrollUp,
};

enum class Event : std::uint8_t {
  BreakKey,
  CriticalError,
  DivideError,
  OverflowTrap,
  TimerTick,
};

class VirtualMachine final : public Platform,
                             private Video,
                             private Keyboard,
                             private Sound,
                             private Disk,
                             private Printer {
 public:
  static constexpr int kMaxColumns = CellGrid::kMaxColumns;

  explicit VirtualMachine(std::uint8_t displayMode = 3);

  // Platform.
  Video& video() override { return *this; }
  Keyboard& keyboard() override { return *this; }
  Sound& sound() override { return *this; }
  Disk& disk() override { return *this; }
  Printer& printer() override { return *this; }
  void installHandlers(InterruptHandlers* handlers) override { handlers_ = handlers; }
  InterruptHandlers* handlers() const { return handlers_; }

  // ---- the screen, rows and columns counted from 1 ----
  std::uint8_t videoMode() const { return mode_; }
  int columns() const { return grid_.columns(); }
  int modeSets() const { return modeSets_; }
  Cell cell(int row, int column) const { return grid_.cell(row - 1, column - 1); }
  // The codes of a row, all its columns.
  std::string rowCodes(int row) const { return grid_.rowCodes(row - 1); }
  // The same with trailing blanks removed.
  std::string rowText(int row) const;
  int cursorRow() const { return cursorRow_ + 1; }
  int cursorColumn() const { return cursorColumn_ + 1; }
  bool cursorVisible() const { return (cursorStart_ & kHiddenCursorBit) == 0; }
  std::uint8_t cursorStartLine() const { return cursorStart_; }
  std::uint8_t cursorEndLine() const { return cursorEnd_; }
  void setCell(int row, int column, Cell cell) { grid_.setCell(row - 1, column - 1, cell); }

  // ---- the keyboard ----
  void pressKey(KeyPair key) { keys_.push_back({key, false}); }
  void pressKey(std::uint8_t character) { pressKey(keyPairFor(character)); }
  void pressExtended(std::uint8_t scanCode) { pressKey(KeyPair{0, scanCode}); }
  // Each character as the PC keyboard gives it.
  void type(std::string_view text);
  // The Ctrl-Break interrupt, delivered when the program next tests or reads the keyboard
  // and this entry has come to the head of the queue.
  void pressBreak() { keys_.push_back({{}, true}); }
  std::size_t keysLeft() const { return keys_.size(); }
  // Called at every key test, before it is answered: the place to look at the screen while
  // the program runs (the listing polls once per line, the error screen while it waits).
  void onKeyTest(std::function<void()> observer) { keyTestObserver_ = std::move(observer); }

  // ---- the clock and the speaker ----
  std::uint64_t now() const { return ticks_; }
  void advanceClock(std::uint64_t ticks);
  const std::vector<ToneEvent>& toneLog() const { return tones_; }
  // Frequencies (Hz) of the tones started, in order.
  std::vector<unsigned> toneFrequencies() const;
  bool speakerSounding() const { return speakerOn_; }

  // ---- the disk ----
  // `name` as typed (NAME.EXT); drive 0 is the current drive.
  void addFile(std::string_view name, std::string_view bytes, std::uint8_t drive = 0);
  void setCurrentDrive(std::uint8_t drive) { currentDrive_ = drive; }
  // A drive whose every access is a critical error with `dosError` (2: not ready).
  void failDrive(std::uint8_t drive, std::uint8_t dosError) { failingDrives_[drive] = dosError; }
  // A critical error when record `record` of the file is read.
  void failRecord(std::string_view name, std::uint32_t record, std::uint8_t dosError,
                  std::uint8_t drive = 0);
  std::size_t openFiles() const { return open_.size(); }
  std::size_t recordReads() const { return recordReads_; }
  std::size_t closes() const { return closes_; }

  // ---- the printer ----
  void setPortPresent(std::uint8_t printer, bool present) { ports_[printer].present = present; }
  // After `accepted` more bytes, every byte is answered with `status`; bytes that it does
  // not refuse (no I/O error, no time-out) are still recorded.
  void failPrinterAfter(std::size_t accepted, std::uint8_t status);
  void repairPrinter() { failAfter_ = SIZE_MAX; }
  const std::string& printed(std::uint8_t printer = 0) const { return ports_[printer].bytes; }
  void clearPrinted(std::uint8_t printer = 0) { ports_[printer].bytes.clear(); }
  int initialisations(std::uint8_t printer = 0) const { return ports_[printer].initialisations; }
  // The printer service's calls so far: one for each byte sent, refused or not.
  std::size_t printCalls() const { return printCalls_; }

  // ---- asynchronous events ----
  // Delivers `event` just before the nth (counted from 1, from now on) call of `call`.
  void deliverAt(Call call, std::size_t nth, Event event, std::uint8_t dosError = 0);
  std::size_t calls(Call call) const { return counts_[static_cast<std::size_t>(call)]; }

 private:
  // Video.
  std::uint8_t readVideoMode() override { return displayMode_; }
  void setVideoMode(std::uint8_t mode) override;
  void setCursorShape(std::uint8_t startLine, std::uint8_t endLine) override;
  void setCursorPosition(std::uint8_t row, std::uint8_t column) override;
  void scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                std::uint8_t bottom, std::uint8_t right) override;
  // Each cell is a call of its own, at which an event can be delivered. A run that reaches
  // off the screen is a fault of the program, which this machine refuses.
  void writeCharRun(std::uint8_t row, std::uint8_t column, std::span<const std::uint8_t> codes,
                    std::uint8_t attribute) override;
  // Keyboard.
  bool keyAvailable() override;
  KeyPair readKey() override;
  // Sound.
  std::uint64_t fastTicks() override { return ticks_; }
  void waitUntil(std::uint64_t tick) override;
  void speakerOn(std::uint16_t divisor) override;
  void speakerOff() override;
  // Disk.
  // Names on this disk are 8 + 3 names, so only `name` counts.
  std::optional<FileHandle> openFile(const FileControlName& name, Bytes typed) override;
  RecordRead readRecord(FileHandle file, std::uint32_t record,
                        std::span<std::uint8_t, kRecordBytes> buffer) override;
  void closeFile(FileHandle file) override;
  // Printer.
  bool portPresent(std::uint8_t printer) override { return printer < 3 && ports_[printer].present; }
  std::uint8_t initialisePort(std::uint8_t printer) override;
  // Each byte of the run is a call of its own, as the printer service takes them.
  PrintedRun printChars(std::uint8_t printer, Bytes text, RunEnd end) override;

  void enter(Call call);
  // The value of the call's counter at which the next event for it is due; SIZE_MAX if none.
  std::size_t nextDue(Call call) const;
  void fire(Event event, std::uint8_t dosError);
  void deliverBreaksAtHead();
  static std::array<std::uint8_t, 11> fcbName(std::string_view name);
  std::uint8_t driveOf(std::uint8_t drive) const { return drive == 0 ? currentDrive_ : drive; }
  void failIfDriveFails(std::uint8_t drive);

  InterruptHandlers* handlers_ = nullptr;

  std::uint8_t displayMode_;
  std::uint8_t mode_ = 0xFF;
  int modeSets_ = 0;
  CellGrid grid_;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  std::uint8_t cursorStart_ = 6;
  std::uint8_t cursorEnd_ = 7;

  struct QueuedKey {
    KeyPair key;
    bool isBreak;
  };
  std::deque<QueuedKey> keys_;
  std::function<void()> keyTestObserver_;
  std::size_t idlePolls_ = 0;
  // Consecutive empty key tests after which the script counts as exhausted.
  static constexpr std::size_t kIdlePollLimit = 100000;

  std::uint64_t ticks_ = 0;
  std::vector<ToneEvent> tones_;
  bool speakerOn_ = false;

  struct File {
    std::string bytes;
    std::map<std::uint32_t, std::uint8_t> failingRecords;
  };
  using FileKey = std::pair<std::uint8_t, std::array<std::uint8_t, 11>>;
  std::map<FileKey, File> files_;
  std::map<FileHandle, File*> open_;
  FileHandle nextHandle_ = 1;
  std::uint8_t currentDrive_ = 3;
  std::map<std::uint8_t, std::uint8_t> failingDrives_;
  std::size_t recordReads_ = 0;
  std::size_t closes_ = 0;

  struct Port {
    bool present = false;
    std::string bytes;
    int initialisations = 0;
  };
  std::array<Port, 3> ports_;
  std::size_t failAfter_ = SIZE_MAX;
  std::uint8_t failStatus_ = 0;
  std::size_t printCalls_ = 0;

  struct Injection {
    Call call;
    std::size_t at;  // the value of the call's counter at which to fire
    Event event;
    std::uint8_t dosError;
  };
  std::vector<Injection> injections_;
  std::array<std::size_t, 8> counts_{};
};

}  // namespace tarvelin::platform

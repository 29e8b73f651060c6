/*
 * Answers the program's video, keyboard, sound, disk and printer calls from memory, so a test can
 * script the input and inspect the results. Counted calls go through enter, which advances the
 * call's counter and delivers an injection due at that count through fire to the installed
 * handlers. A handler may leave by throwing, so these services do their own work only after enter.
 * Video calls count rows and columns from 0, the inspection methods from 1. Time stands still
 * except in advanceClock, which also raises the timer ticks.
 */
#include "virtual/virtual_machine.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "platform/display_modes.h"

namespace tarvelin::platform {

namespace {
constexpr std::uint8_t kOk = printer_status::kReady;

constexpr std::uint32_t kTimerInputHz = 1193180;
constexpr std::uint64_t kFastTicksPerSystemTick = 32;
}  // namespace

VirtualMachine::VirtualMachine(std::uint8_t displayMode) : displayMode_(displayMode) {
  ports_[0].present = true;
  // The grid gets its width from the display mode at once, so the screen can be inspected before
  // any mode is set.
  grid_.reset(columnsOfMode(displayMode));
}

// ---- video ----

void VirtualMachine::setVideoMode(std::uint8_t mode) {
  mode_ = mode;
  ++modeSets_;
  grid_.reset(columnsOfMode(mode));
  // A narrower mode could leave the old column off the new grid, so the cursor goes home.
  cursorRow_ = 0;
  cursorColumn_ = 0;
}

void VirtualMachine::setCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  cursorStart_ = startLine;
  cursorEnd_ = endLine;
}

void VirtualMachine::setCursorPosition(std::uint8_t row, std::uint8_t column) {
  if (row >= kScreenRows || column >= grid_.columns()) {
    throw std::out_of_range("cursor set off the screen");
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void VirtualMachine::scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                              std::uint8_t left, std::uint8_t bottom, std::uint8_t right) {
  enter(Call::ScrollUp);
  grid_.scrollUp(lines, attribute, top, left, bottom, right);
}

void VirtualMachine::writeCharRun(std::uint8_t row, std::uint8_t column,
                                  std::span<const std::uint8_t> codes, std::uint8_t attribute) {
  if (codes.empty()) return;
  // A run may end exactly at the right edge: on 80 columns, two codes from column 78 fit and three
  // throw before any cell is written.
  if (row >= kScreenRows || column + codes.size() > static_cast<std::size_t>(grid_.columns())) {
    throw std::out_of_range("cell run off the screen");
  }
  // Held by reference because whole pieces advance the counter here without going through enter.
  std::size_t& count = counts_[static_cast<std::size_t>(Call::WriteChar)];
  std::size_t done = 0;
  for (;;) {
    // The cells before the one at which the next event is due go in one piece; that one
    // finds the cells before it written and the cursor on it.
    const std::size_t piece = std::min(codes.size() - done, nextDue(Call::WriteChar) - count - 1);
    // With the counter at 10, an event due at 13 and five codes, this writes two cells and the
    // counter becomes 12. The enter below makes it 13 and fires, the third cell follows, and the
    // last two go in the next round.
    grid_.writeRun(row, column + static_cast<int>(done), codes.subspan(done, piece), attribute);
    count += piece;
    done += piece;
    cursorRow_ = row;
    // After a run that fills the row the cursor stays on the last column instead of leaving the
    // grid.
    cursorColumn_ = std::min(column + static_cast<int>(done), grid_.columns() - 1);
    if (done == codes.size()) break;
    enter(Call::WriteChar);
    grid_.setCell(row, cursorColumn_, Cell{codes[done], attribute});
    ++done;
  }
}

std::string VirtualMachine::rowText(int row) const {
  std::string codes = rowCodes(row);
  // For an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  codes.erase(codes.find_last_not_of(' ') + 1);
  return codes;
}

// ---- keyboard ----

void VirtualMachine::type(std::string_view text) {
  for (char c : text) pressKey(static_cast<std::uint8_t>(c));
}

void VirtualMachine::deliverBreaksAtHead() {
  while (!keys_.empty() && keys_.front().isBreak) {
    // Removed before delivery, since a handler that throws would otherwise leave the same break at
    // the head to be delivered again.
    keys_.pop_front();
    fire(Event::BreakKey, 0);
  }
}

bool VirtualMachine::keyAvailable() {
  if (keyTestObserver_) keyTestObserver_();
  enter(Call::KeyTest);
  deliverBreaksAtHead();
  if (!keys_.empty()) {
    idlePolls_ = 0;
    return true;
  }
  // Only empty tests in a row count, as a waiting key or a read resets the tally. It ends a
  // program that would otherwise loop forever.
  if (++idlePolls_ > kIdlePollLimit) {
    throw ScriptExhausted("the program keeps polling an empty keyboard");
  }
  return false;
}

KeyPair VirtualMachine::readKey() {
  enter(Call::KeyRead);
  deliverBreaksAtHead();
  if (keys_.empty()) throw ScriptExhausted("the program waits for a key the script does not type");
  const KeyPair key = keys_.front().key;
  keys_.pop_front();
  idlePolls_ = 0;
  return key;
}

// ---- clock and speaker ----

void VirtualMachine::advanceClock(std::uint64_t ticks) {
  const std::uint64_t target = ticks_ + ticks;
  while (ticks_ < target) {
    // Single steps let a handler see the exact time of its tick: from 30, an advance of 40 fires
    // at 32 and at 64 and ends at 70.
    ++ticks_;
    if (ticks_ % kFastTicksPerSystemTick == 0) fire(Event::TimerTick, 0);
  }
}

void VirtualMachine::waitUntil(std::uint64_t tick) {
  // A tick already past returns at once; the unsigned subtraction would otherwise wrap to a huge
  // wait.
  if (tick > ticks_) advanceClock(tick - ticks_);
}

void VirtualMachine::speakerOn(std::uint16_t divisor) {
  tones_.push_back({ticks_, divisor});
  speakerOn_ = true;
}

void VirtualMachine::speakerOff() {
  if (speakerOn_) tones_.push_back({ticks_, 0});
  speakerOn_ = false;
}

std::vector<unsigned> VirtualMachine::toneFrequencies() const {
  std::vector<unsigned> result;
  for (const ToneEvent& e : tones_) {
    // Entries with divisor 0 mark a stop and cannot be divided by. The quotient is cut to whole
    // hertz: divisor 1193 gives 1000.
    if (e.divisor != 0) result.push_back(kTimerInputHz / e.divisor);
  }
  return result;
}

// ---- disk ----

std::array<std::uint8_t, 11> VirtualMachine::fcbName(std::string_view name) {
  // The fill rule of the program, in its simplest form: the directory keeps names in
  // capitals, and the match ignores letter case.
  std::array<std::uint8_t, 11> out;
  // Blanks pad both parts, so "read.me" becomes "READ", four blanks, "ME" and one blank. Longer
  // parts are cut to 8 and 3.
  out.fill(' ');
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  for (std::size_t i = 0; i < base.size() && i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(base[i]);
  for (std::size_t i = 0; i < ext.size() && i < 3; ++i)
    out[8 + i] = static_cast<std::uint8_t>(ext[i]);
  for (auto& c : out) c = static_cast<std::uint8_t>(std::toupper(c));
  return out;
}

void VirtualMachine::addFile(std::string_view name, std::string_view bytes, std::uint8_t drive) {
  // Drive 0 is resolved now, so a later change of current drive does not move the file. Adding a
  // name again replaces its bytes but keeps its failing records.
  files_[{driveOf(drive), fcbName(name)}].bytes = std::string(bytes);
}

void VirtualMachine::failRecord(std::string_view name, std::uint32_t record, std::uint8_t dosError,
                                std::uint8_t drive) {
  // The file must have been added before; at throws for an unknown name.
  files_.at({driveOf(drive), fcbName(name)}).failingRecords[record] = dosError;
}

void VirtualMachine::failIfDriveFails(std::uint8_t drive) {
  auto failing = failingDrives_.find(drive);
  if (failing != failingDrives_.end()) fire(Event::CriticalError, failing->second);
}

std::optional<FileHandle> VirtualMachine::openFile(const FileControlName& name, Bytes /*typed*/) {
  enter(Call::OpenFile);
  const std::uint8_t drive = driveOf(name.drive);
  failIfDriveFails(drive);
  std::array<std::uint8_t, 11> wanted = name.name;
  for (auto& c : wanted) c = static_cast<std::uint8_t>(std::toupper(c));
  auto found = files_.find({drive, wanted});
  if (found == files_.end()) return std::nullopt;
  const FileHandle handle = nextHandle_++;
  // Map nodes keep their address when other files are added, so the pointer stays valid while the
  // handle is open.
  open_[handle] = &found->second;
  return handle;
}

RecordRead VirtualMachine::readRecord(FileHandle file, std::uint32_t record,
                                      std::span<std::uint8_t, kRecordBytes> buffer) {
  enter(Call::ReadRecord);
  ++recordReads_;
  File& f = *open_.at(file);
  auto failing = f.failingRecords.find(record);
  if (failing != f.failingRecords.end()) fire(Event::CriticalError, failing->second);
  // Widened first, so a large record number cannot wrap in 32 bits and land back inside the file.
  const std::uint64_t start = std::uint64_t{record} * kRecordBytes;
  if (start >= f.bytes.size()) return RecordRead::NoData;
  const std::size_t n = std::min<std::size_t>(kRecordBytes, f.bytes.size() - start);
  std::memcpy(buffer.data(), f.bytes.data() + start, n);
  // Clears the tail of a partial record, so no bytes of an earlier read remain in the buffer.
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), 0);
  return n == kRecordBytes ? RecordRead::Whole : RecordRead::Partial;
}

void VirtualMachine::closeFile(FileHandle file) {
  enter(Call::CloseFile);
  ++closes_;
  open_.erase(file);
}

// ---- printer ----

std::uint8_t VirtualMachine::initialisePort(std::uint8_t printer) {
  ++ports_.at(printer).initialisations;
  return kOk;
}

void VirtualMachine::failPrinterAfter(std::size_t accepted, std::uint8_t status) {
  // The limit is a total length: with 10 bytes recorded and 3 more allowed, it is 13 and the 14th
  // byte gets the status.
  failAfter_ = ports_[0].bytes.size() + accepted;
  failStatus_ = status;
}

PrintedRun VirtualMachine::printChars(std::uint8_t printer, Bytes text, RunEnd end) {
  Port& port = ports_.at(printer);
  PrintedRun run{0, kOk};
  for (Bytes part : {text, runEndBytes(end)}) {
    for (std::uint8_t byte : part) {
      enter(Call::PrintChar);
      ++printCalls_;
      run.status = printer == 0 && port.bytes.size() >= failAfter_ ? failStatus_ : kOk;
      // A refused byte is neither recorded nor counted, and the rest of the run, its end bytes
      // included, is not sent.
      if (printer_status::refusesByte(run.status)) return run;
      port.bytes += static_cast<char>(byte);
      ++run.accepted;
    }
  }
  return run;
}

// ---- events ----

void VirtualMachine::deliverAt(Call call, std::size_t nth, Event event, std::uint8_t dosError) {
  // Turns the relative nth into a counter value: after 4 calls, nth 2 is due at 6.
  injections_.push_back({call, counts_[static_cast<std::size_t>(call)] + nth, event, dosError});
}

std::size_t VirtualMachine::nextDue(Call call) const {
  std::size_t due = SIZE_MAX;
  for (const Injection& injection : injections_) {
    if (injection.call == call) due = std::min(due, injection.at);
  }
  return due;
}

void VirtualMachine::enter(Call call) {
  const std::size_t count = ++counts_[static_cast<std::size_t>(call)];
  for (auto it = injections_.begin(); it != injections_.end(); ++it) {
    if (it->call == call && it->at == count) {
      // Copied and erased before firing, because the handler may throw or make calls that change
      // the list; the iterator is not used again.
      const Injection due = *it;
      injections_.erase(it);
      fire(due.event, due.dosError);
      return;
    }
  }
}

void VirtualMachine::fire(Event event, std::uint8_t dosError) {
  // Without handlers an event is dropped, though its injection or queued break is already used up.
  if (handlers_ == nullptr) return;
  switch (event) {
    case Event::BreakKey:
      handlers_->onBreakKey();
      break;
    case Event::CriticalError:
      handlers_->onCriticalError(dosError);
      break;
    case Event::DivideError:
      handlers_->onDivideError();
      break;
    case Event::OverflowTrap:
      handlers_->onOverflowTrap();
      break;
    case Event::TimerTick:
      handlers_->onTimerTick();
      break;
  }
}

}  // namespace tarvelin::platform

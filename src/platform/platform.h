#pragma once

// The services the program asks of the machine it runs on: the video, keyboard, timer and
// speaker, disk file and printer services of a PC, and the entry through which asynchronous
// events (Ctrl-Break, critical disk errors, processor traps, the timer tick) reach the
// run-time. Nothing above this layer knows whether it runs on the real terminal (host/) or on
// the in-memory machine of the tests (virtual/).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/bytes.h"
#include "platform/control_codes.h"

namespace tarvelin::platform {

// The text screen has 25 rows in every mode; only its width follows the mode.
inline constexpr int kScreenRows = 25;
// A cursor start line with this bit set hides the cursor, whatever its scan lines.
inline constexpr std::uint8_t kHiddenCursorBit = 0x20;

// Rows and columns at this interface are counted from 0, as the PC video service counts them.
class Video {
 public:
  virtual ~Video() = default;
  // The display mode found at start (0..7; graphics modes included).
  virtual std::uint8_t readVideoMode() = 0;
  // Sets a mode; this resets and blanks the display.
  virtual void setVideoMode(std::uint8_t mode) = 0;
  // Scan lines of the cursor; a start line with kHiddenCursorBit set hides the cursor.
  virtual void setCursorShape(std::uint8_t startLine, std::uint8_t endLine) = 0;
  virtual void setCursorPosition(std::uint8_t row, std::uint8_t column) = 0;
  // Scrolls the window up by `lines`, blanking with `attribute`; 0 lines blanks the window.
  virtual void scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                        std::uint8_t left, std::uint8_t bottom, std::uint8_t right) = 0;
  // Writes `codes` with `attribute` into the cells of `row` from `column` on, one after the
  // other: the cursor goes to each cell before it is written, so that a failure in the middle
  // leaves the cells before it written and the cursor on the cell it stopped at, and ends on
  // the cell after the last, or on the row's last cell when the run fills the row. A single
  // cell is a run of one; cells past the row's last column are not written, and an empty run
  // changes nothing.
  virtual void writeCharRun(std::uint8_t row, std::uint8_t column,
                            std::span<const std::uint8_t> codes, std::uint8_t attribute) = 0;
};

struct KeyPair {
  std::uint8_t character = 0;  // 0 for an extended key
  std::uint8_t scanCode = 0;
  friend bool operator==(const KeyPair&, const KeyPair&) = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Never waits and removes nothing.
  virtual bool keyAvailable() = 0;
  // Waits for a key and removes it.
  virtual KeyPair readKey() = 0;
};

// The timer and the speaker. Time is counted in fast ticks of 2048 / 1193180 s.
class Sound {
 public:
  virtual ~Sound() = default;
  virtual std::uint64_t fastTicks() = 0;
  // Returns once fastTicks() has reached `tick`; the stand-in for a busy wait on the countdown.
  virtual void waitUntil(std::uint64_t tick) = 0;
  // Starts the speaker at 1193180 / divisor Hz, replacing any tone that sounds.
  virtual void speakerOn(std::uint16_t divisor) = 0;
  virtual void speakerOff() = 0;
};

// A disk file named the way the file-control-block services name one: a drive number
// (0 = current, 1..26 = A..Z) and 8 + 3 blank-filled characters, exactly as typed.
struct FileControlName {
  std::uint8_t drive = 0;
  std::array<std::uint8_t, 11> name{};
  friend bool operator==(const FileControlName&, const FileControlName&) = default;
};

using FileHandle = std::uint32_t;

inline constexpr std::size_t kRecordBytes = 128;

// Results of a random record read, as the file service gives them.
enum class RecordRead : std::uint8_t {
  Whole = 0,    // a whole record
  NoData = 1,   // nothing at or after this record
  Partial = 3,  // the last, partial record; the bytes after the end are zero
};

class Disk {
 public:
  virtual ~Disk() = default;
  // nullopt when the file cannot be opened (no such file). A hardware failure calls
  // InterruptHandlers::onCriticalError from inside the call instead. `typed` is the whole
  // name as typed after its drive prefix, for a disk whose own names are longer than 8 + 3.
  virtual std::optional<FileHandle> openFile(const FileControlName& name, Bytes typed) = 0;
  // Reads record `record` into `buffer` and fills all of it: a partial last record is
  // followed by zero bytes up to the record's end, so the caller need not clear the buffer
  // first. With NoData, or when a hardware failure abandons the call, the buffer holds
  // nothing the caller may use.
  virtual RecordRead readRecord(FileHandle file, std::uint32_t record,
                                std::span<std::uint8_t, kRecordBytes> buffer) = 0;
  // A failure the close itself reports is the caller's to ignore; a hardware failure goes
  // through onCriticalError like any other.
  virtual void closeFile(FileHandle file) = 0;
};

// Bits of the printer status byte. Bits 3 and 0 are reported active-high here, the way the
// printer service hands them over after it has inverted the port's active-low lines.
namespace printer_status {
inline constexpr std::uint8_t kTimeOut = 0x01;
inline constexpr std::uint8_t kIoError = 0x08;
inline constexpr std::uint8_t kSelected = 0x10;
inline constexpr std::uint8_t kOutOfPaper = 0x20;
inline constexpr std::uint8_t kAcknowledge = 0x40;
inline constexpr std::uint8_t kNotBusy = 0x80;
inline constexpr std::uint8_t kReady = kNotBusy | kSelected;
// What a printer out of paper reports: the paper line together with the I/O error.
inline constexpr std::uint8_t kPaperOut = kOutOfPaper | kIoError;

// A status with either of these bits means the printer did not take the byte.
constexpr bool refusesByte(std::uint8_t status) {
  return (status & (kIoError | kTimeOut)) != 0;
}
}  // namespace printer_status

// What a run of bytes sent with Printer::printChars came to.
struct PrintedRun {
  std::size_t accepted = 0;  // bytes the printer took, from the first on
  std::uint8_t status = 0;   // the status of the last byte sent
};

// What follows the text of a run sent with Printer::printChars: nothing, or the CR LF that
// ends a printed line.
enum class RunEnd : std::uint8_t { None, LineEnd };

inline constexpr std::array<std::uint8_t, 2> kCrLf{control::kCarriageReturn, control::kLineFeed};

// The bytes `end` puts after a run's text.
inline Bytes runEndBytes(RunEnd end) {
  return Bytes(kCrLf).first(end == RunEnd::LineEnd ? kCrLf.size() : 0);
}

inline std::size_t runLength(Bytes text, RunEnd end) {
  return text.size() + runEndBytes(end).size();
}

class Printer {
 public:
  virtual ~Printer() = default;
  // Whether the machine has a port for printer 0..2 (LPT1..LPT3).
  virtual bool portPresent(std::uint8_t printer) = 0;
  // Initialises the port; returns the status byte.
  virtual std::uint8_t initialisePort(std::uint8_t printer) = 0;
  // Sends the bytes of `text` and then those of `end`, one after the other, each as the
  // printer service sends one, and stops at the first one the printer refuses, which is not
  // counted as accepted: a CR taken without its LF counts as one. A single byte is a text of
  // one with no line end; the line end alone is an empty text with it. Returns once the
  // printer took the last byte or the service gave up. A run without bytes sends nothing and
  // is refused nothing.
  virtual PrintedRun printChars(std::uint8_t printer, Bytes text, RunEnd end) = 0;
};

// The run-time's handlers of asynchronous events. The platform calls them: onBreakKey from
// wherever the break arrives (possibly a signal handler), the others from inside the platform
// call that failed, which they abandon by throwing.
class InterruptHandlers {
 public:
  virtual ~InterruptHandlers() = default;
  // Must be async-signal-safe: it may only touch lock-free atomics.
  virtual void onBreakKey() noexcept = 0;
  // `dosError`: 0 write-protected, 2 drive not ready, anything else a media error.
  [[noreturn]] virtual void onCriticalError(std::uint8_t dosError) = 0;
  [[noreturn]] virtual void onDivideError() = 0;
  [[noreturn]] virtual void onOverflowTrap() = 0;
  virtual void onTimerTick() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Video& video() = 0;
  virtual Keyboard& keyboard() = 0;
  virtual Sound& sound() = 0;
  virtual Disk& disk() = 0;
  virtual Printer& printer() = 0;
  // Installs the run-time's handlers; nullptr gives the machine its own back.
  virtual void installHandlers(InterruptHandlers* handlers) = 0;
};

}  // namespace tarvelin::platform

/*
 * Answers the program's platform calls with no display and nobody at the keyboard: video calls
 * change a cell grid in memory, disk calls go on to the host disk, and keys come from a list of
 * names. keyAvailable looks for an error on the grid and for a break among the signals, and leaves
 * marks that readKey and typedKey turn into keys. Starting a name points the current drive at that
 * name's directory and restarts the progress shown on standard error.
 */
#include "platform/host/headless_platform.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/display_modes.h"
#include "platform/host/host_termination.h"
#include "platform/pc_keys.h"

namespace tarvelin::host {

namespace {

constexpr std::uint8_t kHiddenCursorBit = 0x20;
constexpr std::chrono::milliseconds kProgressInterval{100};

// The item rules of the prompt drop blanks at either end and stop at a comma; inside double
// quotes a name goes through whole, as long as it holds none itself.
std::string typedAnswer(std::string_view name) {
  const bool changed = name.find(',') != std::string_view::npos || name.starts_with(' ') ||
                       name.starts_with('\t') || name.starts_with('"') || name.ends_with(' ');
  if (!changed || name.find('"') != std::string_view::npos) return std::string(name);
  return "\"" + std::string(name) + "\"";
}

// One write may take only part of the text, so the loop goes on with the rest; an error drops what
// is left.
void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

// Splits a host path at its last '/': "src/a,b.bas" gives the directory "src" and the answer
// "a,b.bas" in double quotes. A path that ends in '/' names no file and gives nullopt. Without a
// slash the directory stays unset, and startName falls back on the drive's own.
std::optional<GivenName> givenNameFor(std::string_view argument) {
  GivenName name{std::string(argument), typedAnswer(argument), std::nullopt};
  const std::size_t slash = argument.rfind('/');
  if (slash == std::string_view::npos) return name;
  const std::string_view base = argument.substr(slash + 1);
  if (base.empty()) return std::nullopt;
  name.answer = typedAnswer(base);
  name.directory = slash == 0 ? std::filesystem::path("/")
                              : std::filesystem::path(std::string(argument.substr(0, slash)));
  return name;
}

HeadlessPlatform::HeadlessPlatform(HostDisk& disk, HostPrinter& printer,
                                   std::vector<GivenName> names, StatusReader readStatus,
                                   HeadlessOptions options)
    : printer_(printer, *this),
      hostDisk_(disk),
      hostPrinter_(printer),
      readStatus_(std::move(readStatus)),
      options_(options),
      startMode_(options.videoMode),
      names_(std::move(names)) {
  watchPendingFlag(signals_.attentionFlag());
  grid_.reset(platform::columnsOfMode(startMode_));
  const DriveMap& drives = hostDisk_.drives();
  // Kept because startName overwrites this drive's directory; a later name without a directory of
  // its own must find the original again.
  homeOfCurrentDrive_ = drives.directories[drives.currentDrive - 1];
  // Nobody is there to answer a printer that does not take its bytes, but a wait for one
  // that is slow goes on until the program is told to end.
  hostPrinter_.setWaitCheck([this] { return signals_.terminationSignal() == 0; });
  // This captures the printer and not this object, so unlike the wait check it is not removed in
  // the destructor.
  hostDisk_.setOpenObserver([&printer](const std::string& name) { printer.setListedFile(name); });
}

HeadlessPlatform::~HeadlessPlatform() {
  // The wait check holds `this`; left in the printer, it would reach into a destroyed object.
  hostPrinter_.setWaitCheck(nullptr);
}

void HeadlessPlatform::installHandlers(platform::InterruptHandlers* handlers) {
  signals_.setBreakHandler(handlers);
  hostDisk_.setHandlers(handlers);
}

void HeadlessPlatform::finish() {
  clearProgress();
  // A job cut short by a signal is dropped, not finished as if it were whole.
  if (signals_.terminationSignal() != 0) {
    hostPrinter_.onTermination();
  } else {
    hostPrinter_.onIdle();
  }
  // Removed only after the job has been ended or dropped, so a wait during that can still be cut
  // short by a signal.
  hostPrinter_.setWaitCheck(nullptr);
}

// ---- events ----

void HeadlessPlatform::serviceEvents() {
  if (!signals_.attentionNeeded()) return;
  // Thrown before the attention flag is cleared and before the other requests are looked at, so
  // ending the program comes ahead of suspending it.
  if (const int signal = signals_.terminationSignal()) throw HostTermination{signal};
  signals_.clearAttention();
  if (signals_.takeSuspendRequest()) signals_.stopProcess();
  // A resize or a resume changes nothing on a screen that is not drawn.
  signals_.takeResize();
  signals_.takeContinued();
}

void HeadlessPlatform::beforeWait() {
  if (printer_.takeUsedSinceIdle()) hostPrinter_.onIdle();
}

// ---- video ----

void HeadlessPlatform::setVideoMode(std::uint8_t mode) {
  grid_.reset(platform::columnsOfMode(mode));
  // The new grid may be narrower: a cursor left at column 60 would lie outside a row of 40.
  cursorRow_ = 0;
  cursorColumn_ = 0;
}

void HeadlessPlatform::setCursorShape(std::uint8_t startLine, std::uint8_t) {
  cursorStart_ = startLine;
}

void HeadlessPlatform::setCursorPosition(std::uint8_t row, std::uint8_t column) {
  cursorRow_ = std::min<int>(row, platform::CellGrid::kRows - 1);
  cursorColumn_ = std::min<int>(column, grid_.columns() - 1);
}

void HeadlessPlatform::scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                                std::uint8_t left, std::uint8_t bottom, std::uint8_t right) {
  grid_.scrollUp(lines, attribute, top, left, bottom, right);
}

void HeadlessPlatform::writeCharAttribute(std::uint8_t code, std::uint8_t attribute) {
  // The cursor stays where it is. setCell does not check its position, so it relies on
  // setCursorPosition having kept the cursor inside the grid.
  grid_.setCell(cursorRow_, cursorColumn_, platform::Cell{code, attribute});
}

void HeadlessPlatform::writeCharRun(std::uint8_t row, std::uint8_t column,
                                    std::span<const std::uint8_t> codes, std::uint8_t attribute) {
  grid_.writeRun(row, column, codes, attribute);
  // A run of 5 codes from column 78 of 80 gives 83, which setCursorPosition cuts to 79, the last
  // column.
  setCursorPosition(row, static_cast<std::uint8_t>(column + codes.size()));
}

// ---- keyboard ----

bool HeadlessPlatform::keyAvailable() {
  serviceEventsIfAny();
  if (entryWaits()) return true;
  // The error is looked for before the break, and readKey keeps that order: once an error is noted
  // the key is Return, even if an abort was given too.
  if (const StatusReading status = readStatus_(grid_); status.errorCode) {
    // The same error may be seen again at the next poll, so errorNoted_ limits it to one failure
    // until typedKey begins a new answer.
    if (!errorNoted_ && listed_ != nullptr) {
      failures_.push_back({listed_->argument, *status.errorCode});
    }
    errorNoted_ = true;
    return true;
  }
  // breaksActedOn_ moves only in typedKey, so a break keeps a key available until the program next
  // asks for an answer.
  if (signals_.breaks() != breaksActedOn_) {
    abortGiven_ = true;
    return true;
  }
  showProgress();
  return false;
}

platform::KeyPair HeadlessPlatform::readKey() {
  if (entryWaits()) return typedKey();
  if (abortGiven_ && !errorNoted_) return platform::keyPairFor('x');
  return platform::keyPairFor('\r');
}

// Gives the current answer one key a call: for "AB" three calls return A, B and Return, and the
// Return moves on to the next name.
platform::KeyPair HeadlessPlatform::typedKey() {
  if (!typing_) {
    // A new answer: the listing before it is over, and so is any error screen.
    clearProgress();
    beforeWait();
    errorNoted_ = false;
    // A break takes the place of the next answer without using up its name. Taking over the whole
    // count makes several breaks since the last answer give a single 03h.
    if (signals_.breaks() != breaksActedOn_ || abortGiven_) {
      breaksActedOn_ = signals_.breaks();
      abortGiven_ = false;
      return platform::keyPairFor(0x03);
    }
    // With the names used up, every further answer is an empty one.
    if (nextName_ == names_.size()) return platform::keyPairFor('\r');
    startName(names_[nextName_]);
    typing_ = true;
    typed_ = 0;
  }
  const std::string& answer = names_[nextName_].answer;
  if (typed_ < answer.size()) {
    return platform::keyPairFor(static_cast<std::uint8_t>(answer[typed_++]));
  }
  typing_ = false;
  ++nextName_;
  return platform::keyPairFor('\r');
}

void HeadlessPlatform::startName(const GivenName& name) {
  // Points into names_, which must therefore not change size while a name is listed.
  listed_ = &name;
  DriveMap& drives = hostDisk_.drives();
  const auto& directory = name.directory ? name.directory : homeOfCurrentDrive_;
  drives.directories[drives.currentDrive - 1] = directory;
  fileBytes_ = 0;
  bytesRead_ = 0;
  if (directory) {
    std::error_code error;
    // When the size cannot be read fileBytes_ stays 0, and showProgress leaves out the percentage.
    const auto size = std::filesystem::file_size(*directory / name.answer, error);
    if (!error) fileBytes_ = size;
  }
}

// ---- sound ----

void HeadlessPlatform::waitUntil(std::uint64_t tick) {
  // No time is spent waiting: the tick count jumps to the tick asked for, and an earlier tick
  // leaves it alone so that it never runs backwards.
  ticks_ = std::max(ticks_, tick);
}

// ---- disk ----

std::optional<platform::FileHandle> HeadlessPlatform::openFile(
    const platform::FileControlName& name, Bytes typed) {
  enterCall();
  return hostDisk_.openFile(name, typed);
}

platform::RecordRead HeadlessPlatform::readRecord(
    platform::FileHandle file, std::uint32_t record,
    std::span<std::uint8_t, platform::kRecordBytes> buffer) {
  enterCall();
  // The position reached, not a sum, so reading a record twice does not count it twice. Records
  // count from 0, hence the 1 added; widening first keeps the product from overflowing 32 bits.
  bytesRead_ = (static_cast<std::uint64_t>(record) + 1) * platform::kRecordBytes;
  return hostDisk_.readRecord(file, record, buffer);
}

void HeadlessPlatform::closeFile(platform::FileHandle file) {
  enterCall();
  hostDisk_.closeFile(file);
}

// ---- progress ----

void HeadlessPlatform::showProgress() {
  if (!options_.showProgress || listed_ == nullptr) return;
  const std::chrono::nanoseconds now = clock_.coarseNow();
  // The first line of a listing appears at once; after that the polls of keyAvailable redraw it at
  // most every 100 ms.
  if (progressShown_ && now - lastProgress_ < kProgressInterval) return;
  lastProgress_ = now;
  progressShown_ = true;
  std::string line = "\r" + listed_->argument;
  if (const std::string number = readStatus_(grid_).lineNumber; !number.empty()) {
    line += ": line " + number;
  }
  if (fileBytes_ > 0) {
    // The last record can reach past the end of the file: 1024 bytes read of 1000 give 102, shown
    // as 100%.
    line +=
        " (" + std::to_string(std::min<std::uint64_t>(100, bytesRead_ * 100 / fileBytes_)) + "%)";
  }
  // The rest of the row is cleared, so a shorter line leaves nothing of a longer one.
  writeAll(STDERR_FILENO, line + "\x1b[K");
}

void HeadlessPlatform::clearProgress() {
  if (!progressShown_) return;
  // Lets the next listing show its first line without waiting for the interval.
  progressShown_ = false;
  writeAll(STDERR_FILENO, "\r\x1b[K");
}

}  // namespace tarvelin::host

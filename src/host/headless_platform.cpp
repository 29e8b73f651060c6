#include "host/headless_platform.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "platform/display_modes.h"
#include "host/host_termination.h"
#include "platform/pc_keys.h"

namespace tarvelin::host {

namespace {

constexpr std::chrono::milliseconds kProgressInterval{100};

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(HostDisk& disk, HostPrinter& printer, NameTyper& typer,
                                   HeadlessOptions options)
    : printer_(printer, *this),
      hostDisk_(disk),
      hostPrinter_(printer),
      typer_(typer),
      options_(options),
      startMode_(options.videoMode) {
  watchPendingFlag(signals_.attentionFlag());
  grid_.reset(platform::columnsOfMode(startMode_));
  // Nobody is there to answer a printer that does not take its bytes, but a wait for one
  // that is slow goes on until the program is told to end.
  hostPrinter_.setWaitCheck([this] { return signals_.terminationSignal() == 0; });
  hostDisk_.setOpenObserver([&printer](const std::string& name) { printer.setListedFile(name); });
}

HeadlessPlatform::~HeadlessPlatform() {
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
  hostPrinter_.setWaitCheck(nullptr);
}

// ---- events ----

void HeadlessPlatform::serviceEvents() {
  if (!signals_.attentionNeeded()) return;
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
  cursorRow_ = 0;
  cursorColumn_ = 0;
}

void HeadlessPlatform::setCursorShape(std::uint8_t startLine, std::uint8_t) {
  cursorStart_ = startLine;
}

void HeadlessPlatform::setCursorPosition(std::uint8_t row, std::uint8_t column) {
  cursorRow_ = std::min<int>(row, platform::kScreenRows - 1);
  cursorColumn_ = std::min<int>(column, grid_.columns() - 1);
}

void HeadlessPlatform::scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top,
                                std::uint8_t left, std::uint8_t bottom, std::uint8_t right) {
  grid_.scrollUp(lines, attribute, top, left, bottom, right);
}

void HeadlessPlatform::writeCharRun(std::uint8_t row, std::uint8_t column,
                                    std::span<const std::uint8_t> codes, std::uint8_t attribute) {
  if (codes.empty()) return;
  setCursorPosition(row, static_cast<std::uint8_t>(column + codes.size()));
  // The cursor is kept on the grid, and the cells go on the row it was kept to.
  grid_.writeRun(cursorRow_, column, codes, attribute);
}

// ---- keyboard ----

bool HeadlessPlatform::keyAvailable() {
  serviceEventsIfAny();
  if (entryWaits() || typer_.errorScreenShown(grid_)) return true;
  if (signals_.breaks() != breaksActedOn_) {
    abortGiven_ = true;
    return true;
  }
  showProgress();
  return false;
}

platform::KeyPair HeadlessPlatform::readKey() {
  if (entryWaits()) return typedKey();
  if (abortGiven_ && !typer_.errorNoted()) return platform::keyPairFor('x');
  return platform::keyPairFor('\r');
}

platform::KeyPair HeadlessPlatform::typedKey() {
  if (typer_.startsAnswer()) {
    // A new answer: the listing before it is over.
    clearProgress();
    beforeWait();
    bytesRead_ = 0;
    if (signals_.breaks() != breaksActedOn_ || abortGiven_) {
      breaksActedOn_ = signals_.breaks();
      abortGiven_ = false;
      return platform::keyPairFor(0x03);
    }
  }
  return typer_.answerKey();
}

// ---- sound ----

void HeadlessPlatform::waitUntil(std::uint64_t tick) {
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
  bytesRead_ = (static_cast<std::uint64_t>(record) + 1) * platform::kRecordBytes;
  return hostDisk_.readRecord(file, record, buffer);
}

void HeadlessPlatform::closeFile(platform::FileHandle file) {
  enterCall();
  hostDisk_.closeFile(file);
}

// ---- progress ----

void HeadlessPlatform::showProgress() {
  const GivenName* listed = typer_.listed();
  if (!options_.showProgress || listed == nullptr) return;
  const std::chrono::nanoseconds now = clock_.coarseNow();
  if (progressShown_ && now - lastProgress_ < kProgressInterval) return;
  lastProgress_ = now;
  progressShown_ = true;
  std::string line = "\r" + listed->argument;
  if (const std::string_view number = typer_.readStatus(grid_).lineNumber; !number.empty()) {
    line += ": line ";
    line += number;
  }
  if (const std::uint64_t fileBytes = typer_.fileBytes(); fileBytes > 0) {
    line +=
        " (" + std::to_string(std::min<std::uint64_t>(100, bytesRead_ * 100 / fileBytes)) + "%)";
  }
  // The rest of the row is cleared, so a shorter line leaves nothing of a longer one.
  writeAll(STDERR_FILENO, line + "\x1b[K");
}

void HeadlessPlatform::clearProgress() {
  if (!progressShown_) return;
  progressShown_ = false;
  writeAll(STDERR_FILENO, "\r\x1b[K");
}

}  // namespace tarvelin::host

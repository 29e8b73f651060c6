#include "host/headless_platform.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "host/host_termination.h"
#include "host/stderr_text.h"
#include "platform/control_codes.h"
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

HeadlessPlatform::HeadlessPlatform(HostDisk& disk, HostPrinter& printer, GivenNames& names,
                                   HeadlessOptions options)
    : hostDisk_(disk),
      hostPrinter_(printer),
      names_(names),
      options_(options),
      startMode_(options.videoMode) {
  watchPendingFlag(signals_.attentionFlag());
  hostPrinter_.reportTo(this);
  // Nobody is there to answer a printer that does not take its bytes, but a wait for one
  // that is slow goes on until the program is told to end.
  hostPrinter_.setWaitCheck([this] { return signals_.terminationSignal() == 0; });
  hostDisk_.setWaitCheck([this] { return signals_.terminationSignal() == 0; });
  hostDisk_.setOpenObserver([&printer](const std::string& name) { printer.setListedFile(name); });
}

HeadlessPlatform::~HeadlessPlatform() {
  hostPrinter_.reportTo(nullptr);
  hostPrinter_.setWaitCheck(nullptr);
  hostDisk_.setWaitCheck(nullptr);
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
  if (hostPrinter_.takeUsedSinceIdle()) hostPrinter_.onIdle();
}

// ---- listing events ----

void HeadlessPlatform::listingBegan(Bytes) {
  names_.listingBegan();
  bytesRead_ = 0;
  lineNumber_.clear();
}

void HeadlessPlatform::lineShown(Bytes lineNumber) {
  // Kept only for the progress line, and without the blank after the number.
  if (!options_.showProgress) return;
  if (!lineNumber.empty() && lineNumber.back() == ' ') {
    lineNumber = lineNumber.first(lineNumber.size() - 1);
  }
  lineNumber_.assign(lineNumber.begin(), lineNumber.end());
}

void HeadlessPlatform::errorScreenShown(std::uint8_t code) {
  names_.errorShown(code);
  errorWaits_ = true;
}

void HeadlessPlatform::promptWaits() {
  // The listing before it is over: its job is finished now, and a failure that only shows
  // then belongs to it.
  clearProgress();
  beforeWait();
  if (const std::string lost = hostPrinter_.takeUnreportedFailure(); !lost.empty()) {
    names_.listingLost("the listing did not all reach the printer: " + lost);
  }
}

std::optional<Bytes> HeadlessPlatform::takeGivenAnswer() {
  if (signals_.breaks() != breaksActedOn_ || abortGiven_) {
    breaksActedOn_ = signals_.breaks();
    abortGiven_ = false;
    breakAtPrompt_ = true;
    return std::nullopt;
  }
  return names_.nextAnswer();
}

// ---- keyboard ----

bool HeadlessPlatform::keyAvailable() {
  serviceEventsIfAny();
  if (errorWaits_ || breakAtPrompt_) return true;
  if (signals_.breaks() != breaksActedOn_) {
    abortGiven_ = true;
    return true;
  }
  if (options_.showProgress) showProgress();
  return false;
}

platform::KeyPair HeadlessPlatform::readKey() {
  if (errorWaits_) {
    errorWaits_ = false;
    return platform::keyPairFor('\r');
  }
  if (breakAtPrompt_) return platform::keyPairFor(platform::control::kBreak);
  if (abortGiven_) return platform::keyPairFor('x');
  return platform::keyPairFor('\r');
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
  const GivenName* listed = names_.listed();
  if (listed == nullptr) return;
  const std::chrono::nanoseconds now = clock_.coarseNow();
  if (progressShown_ && now - lastProgress_ < kProgressInterval) return;
  lastProgress_ = now;
  progressShown_ = true;
  // The name and the number are the user's and the file's bytes: nothing of them may reach the
  // terminal as a command.
  std::string line = "\r" + escapedForTerminal(listed->argument, kLongestGivenName);
  if (!lineNumber_.empty()) {
    line += ": line ";
    line += escapedForTerminal(lineNumber_, kLongestGivenName);
  }
  if (const std::uint64_t fileBytes = names_.fileBytes(); fileBytes > 0) {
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

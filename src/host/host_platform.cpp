#include "host/host_platform.h"

#include <signal.h>
#include <unistd.h>

#include "host/host_termination.h"
#include "platform/pc_keys.h"

namespace tarvelin::host {

namespace {
constexpr int kFullWidth = 80;
constexpr std::uint8_t kColourMode80 = 3;
constexpr std::uint8_t kColourMode40 = 1;
}  // namespace

HostPlatform::HostPlatform(HostDisk& disk, HostPrinter& printer, const TerminalOptions& options,
                           GivenNames* names)
    : session_(signals_),
      input_(STDIN_FILENO, signals_),
      renderer_(session_),
      video_(renderer_, clock_, *this, startupMode(options, session_)),
      keyboard_(input_, clock_, *this, session_.keySequences()),
      sound_(clock_, input_, *this, renderer_, options.quiet),
      disk_(disk, *this),
      hostDisk_(disk),
      hostPrinter_(printer),
      names_(names) {
  // Every signal that serviceEvents acts on raises the flag, and so does the terminal's end.
  watchPendingFlag(signals_.attentionFlag());
  session_.watchDisplay(&video_.display());
  hostPrinter_.reportTo(this);
  hostPrinter_.setWaitCheck([this] { return keepWaitingForThePrinter(); });
  hostDisk_.setWaitCheck([this] { return keepWaitingForThePrinter(); });
  hostDisk_.setOpenObserver([&printer](const std::string& name) { printer.setListedFile(name); });
}

HostPlatform::~HostPlatform() {
  hostPrinter_.reportTo(nullptr);
  hostPrinter_.setWaitCheck(nullptr);
  hostDisk_.setWaitCheck(nullptr);
  hostDisk_.setOpenObserver(nullptr);
}

std::uint8_t HostPlatform::startupMode(const TerminalOptions& options,
                                       const TerminalSession& session) {
  if (options.videoMode) return *options.videoMode;
  return session.columns() < kFullWidth ? kColourMode40 : kColourMode80;
}

void HostPlatform::installHandlers(platform::InterruptHandlers* handlers) {
  signals_.setBreakHandler(handlers);
  // The disk reports its critical errors from inside its calls, through the same handlers.
  hostDisk_.setHandlers(handlers);
}

void HostPlatform::finish() {
  if (finished_) return;
  finished_ = true;
  video_.flush();
  if (signals_.terminationSignal() != 0 || input_.ended()) {
    hostPrinter_.onTermination();
  } else {
    hostPrinter_.onIdle();
  }
  hostPrinter_.setWaitCheck(nullptr);
  session_.finish(video_.display());
}

void HostPlatform::serviceEvents() {
  if (input_.ended()) throw HostTermination{SIGHUP};
  if (!signals_.attentionNeeded()) return;
  // A termination keeps the flag set, so that every later call ends the run as well.
  if (const int signal = signals_.terminationSignal()) throw HostTermination{signal};
  signals_.clearAttention();
  actOnScreenEvents();
}

bool HostPlatform::keepWaitingForThePrinter() {
  // The byte that gives up waits is answered as a time-out; the platform call after it ends
  // the program, before the error screen shows anything.
  if (input_.ended() || signals_.terminationSignal() != 0) return false;
  actOnScreenEvents();
  // A wait for the printer is a wait like any other: the user sees the screen as it is.
  video_.flush();
  return true;
}

void HostPlatform::actOnScreenEvents() {
  if (signals_.takeSuspendRequest()) {
    video_.flush();
    session_.suspend();
    video_.redrawWhole();
  }
  if (signals_.takeContinued()) {
    session_.retake();
    video_.redrawWhole();
  }
  if (signals_.takeResize()) {
    session_.updateSize();
    video_.redrawWhole();
  }
}

void HostPlatform::beforeWait() {
  video_.flush();
  if (hostPrinter_.takeUsedSinceIdle()) hostPrinter_.onIdle();
}

void HostPlatform::errorScreenShown(std::uint8_t code) {
  names_->errorShown(code);
  errorWaits_ = true;
}

void HostPlatform::promptWaits() {
  // The listing before it is over: its job is finished now, and a failure that only shows
  // then belongs to it.
  beforeWait();
  if (const std::string lost = hostPrinter_.takeUnreportedFailure(); !lost.empty()) {
    names_->listingLost("the listing did not all reach the printer: " + lost);
  }
}

bool HostPlatform::TypingKeyboard::keyAvailable() {
  return platform_.errorWaits_ || platform_.keyboard_.keyAvailable();
}

platform::KeyPair HostPlatform::TypingKeyboard::readKey() {
  if (!platform_.errorWaits_) return platform_.keyboard_.readKey();
  platform_.errorWaits_ = false;
  // The user sees the error before the key that ends it.
  platform_.video_.flush();
  return platform::keyPairFor('\r');
}

}  // namespace tarvelin::host

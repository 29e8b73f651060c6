#include "host/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "host/terminal/signals.h"

namespace tarvelin::host {

namespace {

// True when `fd` was missing and is now open on /dev/null.
bool openIfMissing(int fd) {
  if (::fcntl(fd, F_GETFD) != -1) return false;
  // The lowest free descriptor is the one missing, as the lower ones are taken in turn first;
  // standard input only reads.
  const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (opened != fd && opened >= 0) ::close(opened);
  return true;
}

}  // namespace

MissingStandardDescriptors openMissingStandardDescriptors() {
  MissingStandardDescriptors missing;
  missing.input = openIfMissing(STDIN_FILENO);
  missing.output = openIfMissing(STDOUT_FILENO);
  missing.error = openIfMissing(STDERR_FILENO);
  return missing;
}

UniqueFd setStandardInputAside() {
  UniqueFd terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!terminal.valid() || ::isatty(terminal.get()) == 0) return UniqueFd();
  UniqueFd text = copyOfStandardInput();
  if (!text.valid() || ::dup2(terminal.get(), STDIN_FILENO) < 0) return UniqueFd();
  return text;
}

UniqueFd copyOfStandardInput() {
  return UniqueFd(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
}

void ignoreEndingSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, nullptr);
  for (const int signal : endingSignals()) ::sigaction(signal, &ignore, nullptr);
}

}  // namespace tarvelin::host

#include "host/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "host/terminal/signals.h"

namespace tarvelin::host {

void openMissingStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free descriptor is the one missing; standard input only reads.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) ::close(opened);
  }
}

void ignoreEndingSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, nullptr);
  for (const int signal : endingSignals()) ::sigaction(signal, &ignore, nullptr);
}

}  // namespace tarvelin::host

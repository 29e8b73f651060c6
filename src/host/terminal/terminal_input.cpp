#include "host/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace tarvelin::host {

namespace {

bool readable(int fd) {
  pollfd probe{fd, POLLIN, 0};
  return ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void drain(int fd) {
  char sink[64];
  while (::read(fd, sink, sizeof sink) > 0) {
  }
}

}  // namespace

void TtyInput::readReady(std::string& into) {
  // Only what poll() reports as there is read, so the descriptor can stay blocking; changing
  // it would change it for the shell that shares it.
  char chunk[256];
  while (!ended_ && readable(terminalFd_)) {
    const ssize_t got = ::read(terminalFd_, chunk, sizeof chunk);
    if (got > 0) {
      into.append(chunk, static_cast<std::size_t>(got));
      if (static_cast<std::size_t>(got) < sizeof chunk) return;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // End of input or a terminal that went away: nothing more will come from it.
    ended_ = true;
    signals_.requestAttention();
    return;
  }
}

void TtyInput::waitForInput(std::optional<std::chrono::nanoseconds> limit) {
  waitOn(true, limit);
}

void TtyInput::pause(std::chrono::nanoseconds limit) {
  waitOn(false, limit);
}

void TtyInput::waitOn(bool terminalToo, std::optional<std::chrono::nanoseconds> limit) {
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {terminalFd_, POLLIN, 0}};
  timespec timeout{};
  if (limit) {
    const auto ns = std::max<std::int64_t>(limit->count(), 0);
    timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  }
  const bool watchTerminal = terminalToo && !ended_;
  const int ready = ::ppoll(fds, watchTerminal ? 2 : 1, limit ? &timeout : nullptr, nullptr);
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) drain(wakeFd_);
}

}  // namespace tarvelin::host

#pragma once

// The reading end of a FIFO printer target, held by the test: it drains what has arrived
// without waiting, or waits (up to a generous limit) for more, and it can tell when the pipe
// is full, which is when the program writing to it has to wait for the printer.

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/unique_fd.h"

namespace tarvelin::reliability {

class FifoReader {
 public:
  // Long enough for a loaded machine; every wait ends as soon as its condition holds.
  static constexpr std::chrono::seconds kPatience{15};
  static constexpr int kPollMilliseconds = 5;

  explicit FifoReader(const std::filesystem::path& fifo)
      : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}

  bool open() const { return fd_.valid(); }
  // Goes away: what is still in the pipe is lost, as with a reader that dies.
  void close() { fd_.reset(); }
  const std::string& received() const { return received_; }

  // Takes what the pipe holds, but no more than `most` bytes in all; false once the writer
  // has gone and the pipe is empty.
  bool drain(std::size_t most = SIZE_MAX) {
    char chunk[4096];
    while (received_.size() < most) {
      const std::size_t wanted = std::min(sizeof chunk, most - received_.size());
      const ssize_t n = ::read(fd_.get(), chunk, wanted);
      if (n <= 0) return n < 0;  // EAGAIN: a writer is still there
      received_.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
  }

  // Drains until exactly `bytes` have arrived in all; false if they never do.
  bool drainUntil(std::size_t bytes) {
    return waitFor([&] { return drain(bytes) && received_.size() >= bytes; });
  }
  // Drains until the writer has gone; false if it never goes.
  bool drainToTheEnd() {
    return waitFor([&] { return !drain(); });
  }
  // The bytes the pipe holds when it is full.
  std::size_t capacity() const {
    return static_cast<std::size_t>(std::max(::fcntl(fd_.get(), F_GETPIPE_SZ), 0));
  }
  // The bytes the pipe holds right now, written and not yet read.
  std::size_t held() const {
    int waiting = 0;
    return ::ioctl(fd_.get(), FIONREAD, &waiting) == 0 ? static_cast<std::size_t>(waiting) : 0;
  }
  // Waits, reading nothing, until the pipe is full: a write of a line no longer fits. The
  // kernel takes a short write whole or not at all and keeps its memory in pages, so a full
  // pipe may keep up to a page free at its end and the read part of a page at its start.
  bool waitUntilFull() {
    return waitFor([&] { return held() + 2 * PIPE_BUF > capacity(); });
  }

 private:
  template <class Condition>
  bool waitFor(Condition&& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= giveUp) return false;
      ::poll(nullptr, 0, kPollMilliseconds);
    }
    return true;
  }

  host::UniqueFd fd_;
  std::string received_;
};

}  // namespace tarvelin::reliability

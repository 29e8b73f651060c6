#include "platform/host/printer/stream_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host/printer/no_port_printer.h"

namespace tarvelin::host {

using namespace platform::printer_status;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a write that the target will not take yet, or a FIFO without a reader, is
// tried again while the time-out runs.
constexpr milliseconds kRetryInterval{20};

constexpr int kAppendFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC;
constexpr int kRawFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr mode_t kNewFileMode = 0666;

// A file has nobody waiting for the bytes as they come, so it takes them in pieces as large
// as a plain copy uses; a printer or a pipe gets them in the default's smaller pieces, so it
// starts printing soon and a failure shows soon.
constexpr std::size_t kFileBufferBytes = 128 * 1024;

constexpr std::uint8_t kActiveLowLines = 0x48;  // acknowledge (bit 6) and fault (bit 3)
constexpr std::uint8_t kStatusLines = 0xF8;     // bits 0..2 are no lines of the port

int waitMilliseconds(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp(left, milliseconds{0}, kRetryInterval).count());
}

void pause(Clock::time_point deadline) {
  ::poll(nullptr, 0, waitMilliseconds(deadline));
}

std::unique_ptr<HostPrinter> noPort(const std::string& path, const std::string& why) {
  return std::make_unique<NoPortPrinter>("printer target \"" + path + "\": " + why);
}

}  // namespace

std::uint8_t statusFromPortRegister(int portRegister) {
  return static_cast<std::uint8_t>((static_cast<std::uint8_t>(portRegister) ^ kActiveLowLines) &
                                   kStatusLines);
}

StreamPrinter::StreamPrinter(Kind kind, std::string path, UniqueFd fd, milliseconds timeOut)
    : BufferedPrinter(kind == Kind::File ? kFileBufferBytes : kDefaultBufferBytes),
      kind_(kind),
      path_(std::move(path)),
      fd_(std::move(fd)),
      timeOut_(timeOut) {}

std::uint8_t StreamPrinter::openForJob() {
  if (fd_.valid()) return kReady;
  if (kind_ == Kind::File) {
    // Opened again for every job, so a job after the file was moved or deleted starts a new
    // file under the name instead of vanishing into the old one.
    fd_.reset(::open(path_.c_str(), kAppendFlags, kNewFileMode));
    struct stat status {};
    if (fd_.valid() && ::fstat(fd_.get(), &status) == 0 && S_ISREG(status.st_mode)) {
      return kReady;
    }
    fd_.reset();
    return kIoError;
  }
  // A FIFO opens for writing only once somebody reads it; until then nobody takes the bytes,
  // which is what a printer that does not answer looks like.
  const auto deadline = Clock::now() + timeOut_;
  for (;;) {
    fd_.reset(::open(path_.c_str(), kRawFlags));
    if (fd_.valid()) return kReady;
    if (errno != ENXIO && errno != EINTR) return kIoError;
    if (Clock::now() >= deadline || !keepWaiting()) return kTimeOut;
    pause(deadline);
  }
}

std::uint8_t StreamPrinter::beginJob() {
  return openForJob();
}

std::uint8_t StreamPrinter::endJob() {
  if (kind_ == Kind::File) fd_.reset();
  return kReady;
}

std::uint8_t StreamPrinter::deliver(std::span<const std::uint8_t> bytes) {
  if (!fd_.valid()) return kIoError;
  std::size_t done = 0;
  auto deadline = Clock::now() + timeOut_;
  bool saidReady = false;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      // The time-out is for a printer that takes nothing, not for a long job.
      done += static_cast<std::size_t>(n);
      deadline = Clock::now() + timeOut_;
      saidReady = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return failed(kIoError);
    if (Clock::now() >= deadline || !keepWaiting()) return failed(kTimeOut);
    // Some printer drivers cannot be polled and always say ready; a write refused right
    // after that waits a little instead of spinning.
    if (saidReady) pause(deadline);
    pollfd writable{fd_.get(), POLLOUT, 0};
    saidReady = ::poll(&writable, 1, waitMilliseconds(deadline)) > 0;
  }
  return kReady;
}

std::uint8_t StreamPrinter::failed(std::uint8_t ownStatus) {
  std::uint8_t result = ownStatus;
  if (kind_ == Kind::Device) {
    // The port's own lines tell paper out from other trouble, where the device answers.
    int portRegister = 0;
    if (::ioctl(fd_.get(), LPGETSTATUS, &portRegister) == 0) {
      result |= statusFromPortRegister(portRegister);
    }
  } else {
    // A file or a FIFO is opened afresh for the next job: the reader that went away may be
    // back by then, and a file may have been given room.
    fd_.reset();
  }
  return result;
}

std::unique_ptr<HostPrinter> openPathPrinter(const std::string& path, milliseconds timeOut) {
  if (path.empty()) return std::make_unique<NoPortPrinter>("no printer target given");
  struct stat status {};
  bool missing = false;
  if (::stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) return noPort(path, std::strerror(errno));
    missing = true;
  }

  using Kind = StreamPrinter::Kind;
  Kind kind = Kind::File;
  int flags = kAppendFlags;
  if (missing || S_ISREG(status.st_mode)) {
    kind = Kind::File;
  } else if (S_ISCHR(status.st_mode)) {
    kind = Kind::Device;
    flags = kRawFlags;
  } else if (S_ISFIFO(status.st_mode)) {
    kind = Kind::Fifo;
    flags = kRawFlags;
  } else if (S_ISDIR(status.st_mode)) {
    return noPort(path, "is a directory");
  } else {
    // A block device is refused on purpose: writing a listing over a disk is never meant.
    return noPort(path, "is not a file, a character device or a FIFO");
  }

  UniqueFd fd(::open(path.c_str(), flags, kNewFileMode));
  if (!fd.valid()) {
    if (kind == Kind::Fifo && errno == ENXIO) {
      return std::make_unique<StreamPrinter>(kind, path, UniqueFd(), timeOut);
    }
    return noPort(path, std::strerror(errno));
  }
  // The type again, on what was opened: the path may have changed since it was looked at.
  struct stat opened {};
  const bool sameKind =
      ::fstat(fd.get(), &opened) == 0 && (kind == Kind::File     ? S_ISREG(opened.st_mode)
                                          : kind == Kind::Device ? S_ISCHR(opened.st_mode)
                                                                 : S_ISFIFO(opened.st_mode));
  if (!sameKind) return noPort(path, "changed its kind while it was opened");
  return std::make_unique<StreamPrinter>(kind, path, std::move(fd), timeOut);
}

}  // namespace tarvelin::host

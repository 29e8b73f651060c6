#include "host/printer/stream_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "host/printer/no_port_printer.h"

namespace tarvelin::host {

using namespace platform::printer_status;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Kind = StreamTarget::Kind;

// How often a write that the target will not take yet, or a FIFO without a reader, is
// tried again while the time-out runs.
constexpr milliseconds kRetryInterval{20};

// No open may wait (a FIFO put where a file was would wait for a reader for ever) and none
// follows a symbolic link put in place of the target.
constexpr int kOpenFlags = O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
constexpr int kAppendFlags = kOpenFlags | O_APPEND | O_CREAT;
constexpr mode_t kNewFileMode = 0666;

// A file has nobody waiting for the bytes as they come, so it takes them in pieces as large
// as a plain copy uses. A printer or a pipe is paced: the program keeps no bytes of its own
// for it, so the progress line and the abort key follow what it has taken.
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

bool isKind(const struct stat& status, Kind kind) {
  switch (kind) {
    case Kind::File:
      return S_ISREG(status.st_mode);
    case Kind::Device:
      return S_ISCHR(status.st_mode);
    case Kind::Fifo:
      return S_ISFIFO(status.st_mode);
    case Kind::StandardOutput:
      return true;
  }
  return false;
}

// Whether `status` is still the object the target was at start-up.
bool isTheTarget(const struct stat& status, const StreamTarget& target) {
  if (!isKind(status, target.kind)) return false;
  switch (target.kind) {
    case Kind::File:
      return !target.ownFileOnly || (status.st_uid == ::geteuid() && status.st_nlink == 1);
    case Kind::Device:
      return status.st_rdev == target.deviceNumber;
    case Kind::Fifo:
    case Kind::StandardOutput:
      return status.st_dev == target.fileSystem && status.st_ino == target.inode;
  }
  return false;
}

void noteIdentity(const struct stat& status, StreamTarget& target) {
  target.fileSystem = status.st_dev;
  target.inode = status.st_ino;
  target.deviceNumber = status.st_rdev;
}

// The path with every symbolic link in it resolved; a name that does not exist yet is
// resolved through its directory. Empty, with `why` set, when that cannot be done.
std::string resolvedPath(const std::string& path, std::string& why) {
  std::error_code error;
  const std::filesystem::path given(path);
  const std::filesystem::path whole = std::filesystem::canonical(given, error);
  if (!error) return whole.string();
  if (error != std::errc::no_such_file_or_directory) {
    why = error.message();
    return {};
  }
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0) {
    why = "is a symbolic link to nothing";
    return {};
  }
  const std::filesystem::path parent = given.has_parent_path() ? given.parent_path() : ".";
  const std::filesystem::path directory = std::filesystem::canonical(parent, error);
  if (error || !std::filesystem::is_directory(directory)) {
    why = "the directory \"" + parent.string() + "\" does not exist";
    return {};
  }
  // A device that is not plugged in is not a file to create among the devices.
  if (const std::string devices = directory.string();
      devices == "/dev" || devices.starts_with("/dev/")) {
    why = "no such device";
    return {};
  }
  return (directory / given.filename()).string();
}

}  // namespace

std::uint8_t statusFromPortRegister(int portRegister) {
  return static_cast<std::uint8_t>((static_cast<std::uint8_t>(portRegister) ^ kActiveLowLines) &
                                   kStatusLines);
}

StreamPrinter::StreamPrinter(StreamTarget target, UniqueFd fd, milliseconds timeOut)
    : BufferedPrinter(target.kind == Kind::File ? kFileBufferBytes : kPaced),
      target_(std::move(target)),
      fd_(std::move(fd)),
      timeOut_(timeOut) {
  if (fd_.valid()) takeRawMode();
}

StreamPrinter::~StreamPrinter() {
  closeTarget();
}

void StreamPrinter::takeRawMode() {
  if (target_.kind != Kind::Device || ::isatty(fd_.get()) == 0) return;
  termios mode{};
  if (::tcgetattr(fd_.get(), &mode) != 0) return;
  terminalMode_ = mode;
  // The bytes go to the printer as the program sent them; the speed set for the line stays.
  ::cfmakeraw(&mode);
  ::tcsetattr(fd_.get(), TCSANOW, &mode);
}

void StreamPrinter::closeTarget() {
  if (fd_.valid() && terminalMode_) {
    // Now, not once drained: the bytes written so far have already been through the mode.
    ::tcsetattr(fd_.get(), TCSANOW, &*terminalMode_);
  }
  terminalMode_.reset();
  fd_.reset();
}

bool StreamPrinter::stillNamed() const {
  if (target_.kind == Kind::StandardOutput) return true;
  struct stat named {};
  struct stat opened {};
  return ::lstat(target_.path.c_str(), &named) == 0 && ::fstat(fd_.get(), &opened) == 0 &&
         isTheTarget(named, target_) && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

std::uint8_t StreamPrinter::openForJob() {
  if (fd_.valid()) {
    if (stillNamed()) return kReady;
    closeTarget();
    return kIoError;
  }
  if (target_.kind == Kind::StandardOutput) return kIoError;
  // A FIFO opens for writing only once somebody reads it; until then nobody takes the bytes,
  // which is what a printer that does not answer looks like.
  const int flags = target_.kind == Kind::File ? kAppendFlags : kOpenFlags;
  const auto deadline = Clock::now() + timeOut_;
  for (;;) {
    fd_.reset(::open(target_.path.c_str(), flags, kNewFileMode));
    if (fd_.valid()) break;
    if (target_.kind != Kind::Fifo || (errno != ENXIO && errno != EINTR)) return kIoError;
    if (Clock::now() >= deadline || !keepWaiting()) return kTimeOut;
    pause(deadline);
  }
  struct stat opened {};
  if (::fstat(fd_.get(), &opened) != 0 || !isTheTarget(opened, target_)) {
    fd_.reset();
    return kIoError;
  }
  takeRawMode();
  return kReady;
}

std::uint8_t StreamPrinter::beginJob() {
  return openForJob();
}

std::uint8_t StreamPrinter::endJob() {
  // A file is opened again for every job, so a job after the file was moved or deleted
  // starts a new file under the name instead of vanishing into the old one.
  if (target_.kind == Kind::File) closeTarget();
  return kReady;
}

std::uint8_t StreamPrinter::deliver(std::span<const std::uint8_t> bytes) {
  return deliverRun(bytes, platform::RunEnd::None).status;
}

platform::PrintedRun StreamPrinter::deliverRun(Bytes text, platform::RunEnd end) {
  if (!fd_.valid()) return {0, kIoError};
  // The text and its line end go out as one write, so a reader sees a line come with its line
  // end.
  std::array<iovec, 2> unwritten{};
  std::size_t parts = 0;
  for (Bytes part : {text, platform::runEndBytes(end)}) {
    if (!part.empty()) unwritten[parts++] = {const_cast<std::uint8_t*>(part.data()), part.size()};
  }
  std::size_t done = 0;
  std::size_t first = 0;  // the first part not yet written whole
  auto deadline = Clock::now() + timeOut_;
  bool saidReady = false;
  while (first < parts) {
    const ssize_t n =
        ::writev(fd_.get(), unwritten.data() + first, static_cast<int>(parts - first));
    if (n > 0) {
      // The time-out is for a printer that takes nothing, not for a long job.
      done += static_cast<std::size_t>(n);
      for (auto left = static_cast<std::size_t>(n); left != 0;) {
        iovec& piece = unwritten[first];
        const std::size_t taken = std::min(left, piece.iov_len);
        piece.iov_base = static_cast<std::uint8_t*>(piece.iov_base) + taken;
        piece.iov_len -= taken;
        left -= taken;
        if (piece.iov_len == 0) ++first;
      }
      deadline = Clock::now() + timeOut_;
      saidReady = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return {done, failed(kIoError)};
    if (Clock::now() >= deadline || !keepWaiting()) return {done, failed(kTimeOut)};
    // Some printer drivers cannot be polled and always say ready; a write refused right
    // after that waits a little instead of spinning.
    if (saidReady) pause(deadline);
    pollfd writable{fd_.get(), POLLOUT, 0};
    saidReady = ::poll(&writable, 1, waitMilliseconds(deadline)) > 0;
  }
  return {done, kReady};
}

std::uint8_t StreamPrinter::failed(std::uint8_t ownStatus) {
  std::uint8_t result = ownStatus;
  if (target_.kind == Kind::Device) {
    // The port's own lines tell paper out from other trouble, where the device answers.
    int portRegister = 0;
    if (::ioctl(fd_.get(), LPGETSTATUS, &portRegister) == 0) {
      result |= statusFromPortRegister(portRegister);
    }
  }
  // Opened afresh for the next job: the reader that went away may be back by then, a file
  // may have been given room, a printer unplugged may be plugged in again. Standard output
  // cannot be opened again, so its next job tries the same descriptor.
  if (target_.kind != Kind::StandardOutput) closeTarget();
  return result;
}

std::unique_ptr<HostPrinter> openStandardOutputPrinter(milliseconds timeOut) {
  const std::string shown = "-";
  if (::isatty(STDOUT_FILENO) != 0) {
    return noPort(shown, "standard output is a terminal, where the screen is");
  }
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0) return noPort(shown, std::strerror(errno));
  // A pipe or a device opened again through its descriptor is a description of the program's
  // own, which may wait for nothing without making the writer before or after it do so.
  UniqueFd fd;
  if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
    fd.reset(::open("/proc/self/fd/1", kOpenFlags & ~O_NOFOLLOW));
  }
  if (!fd.valid()) {
    // A socket, a regular file, or a pipe whose reader has gone already: the descriptor itself,
    // where a regular file ignores O_NONBLOCK anyway.
    fd.reset(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!fd.valid()) return noPort(shown, std::strerror(errno));
    if (!S_ISREG(status.st_mode)) {
      const int flags = ::fcntl(fd.get(), F_GETFL);
      if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK);
    }
  }
  StreamTarget target;
  target.kind = Kind::StandardOutput;
  noteIdentity(status, target);
  return std::make_unique<StreamPrinter>(std::move(target), std::move(fd), timeOut);
}

std::unique_ptr<HostPrinter> openPathPrinter(const std::string& path, milliseconds timeOut,
                                             PathOrigin origin) {
  if (path.empty()) return std::make_unique<NoPortPrinter>("no printer target given");
  const bool isDefault = origin == PathOrigin::Default;
  StreamTarget target;
  target.ownFileOnly = isDefault;
  if (isDefault) {
    // Nobody asked for this name, so nothing it may point to elsewhere is written.
    target.path = path;
  } else {
    std::string why;
    target.path = resolvedPath(path, why);
    if (target.path.empty()) return noPort(path, why);
  }

  struct stat status {};
  bool missing = false;
  if (::lstat(target.path.c_str(), &status) != 0) {
    if (errno != ENOENT) return noPort(path, std::strerror(errno));
    missing = true;
  }
  int flags = kOpenFlags;
  if (missing) {
    // The file is made by the first job that prints, so a run that prints nothing leaves
    // nothing behind; its directory must take it then.
    target.kind = Kind::File;
    const std::filesystem::path directory = std::filesystem::path(target.path).has_parent_path()
                                                ? std::filesystem::path(target.path).parent_path()
                                                : std::filesystem::path(".");
    if (::access(directory.c_str(), W_OK | X_OK) != 0) {
      return noPort(path, "cannot be created: " + std::string(std::strerror(errno)));
    }
    return std::make_unique<StreamPrinter>(std::move(target), UniqueFd(), timeOut);
  } else if (S_ISLNK(status.st_mode)) {
    return noPort(path, "is a symbolic link");
  } else if (S_ISREG(status.st_mode)) {
    target.kind = Kind::File;
    flags = kOpenFlags | O_APPEND;
    if (isDefault && status.st_uid != ::geteuid())
      return noPort(path, "is not the user's own file");
    // A second name is a way to reach another file as a link is.
    if (isDefault && status.st_nlink > 1)
      return noPort(path, "is a hard link (it has other names)");
  } else if (S_ISCHR(status.st_mode)) {
    target.kind = Kind::Device;
  } else if (S_ISFIFO(status.st_mode)) {
    target.kind = Kind::Fifo;
  } else if (S_ISDIR(status.st_mode)) {
    return noPort(path, "is a directory");
  } else {
    // A block device is refused on purpose: writing a listing over a disk is never meant.
    return noPort(path, "is not a file, a character device or a FIFO");
  }
  if (isDefault && target.kind != Kind::File) return noPort(path, "is not a regular file");

  UniqueFd fd(::open(target.path.c_str(), flags, kNewFileMode));
  if (!fd.valid()) {
    if (target.kind == Kind::Fifo && errno == ENXIO) {
      noteIdentity(status, target);
      return std::make_unique<StreamPrinter>(std::move(target), UniqueFd(), timeOut);
    }
    return noPort(path, std::strerror(errno));
  }
  // The type again, on what was opened: the path may have changed since it was looked at.
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || !isKind(opened, target.kind) ||
      (!missing && (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino))) {
    return noPort(path, "changed while it was opened");
  }
  noteIdentity(opened, target);
  return std::make_unique<StreamPrinter>(std::move(target), std::move(fd), timeOut);
}

}  // namespace tarvelin::host

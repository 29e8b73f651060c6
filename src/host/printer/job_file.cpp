#include "host/printer/job_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace tarvelin::host {
namespace {

// Far more jobs than anyone prints in one second; a directory full of these names is broken.
constexpr int kMostJobsPerStamp = 10000;

// The temporary name's random part, and the suffix after it.
constexpr const char* kTemporaryName = ".tarvelin-XXXXXX.part";
constexpr int kTemporarySuffix = 5;

// Renames without ever replacing a file; EEXIST when `to` is taken.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // A file system that cannot rename that way can still make a second link exclusively.
  if (errno != EINVAL || ::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

JobFile::JobFile(JobFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      regular_(std::exchange(other.regular_, false)),
      temporary_(std::exchange(other.temporary_, false)) {}

JobFile& JobFile::operator=(JobFile&& other) noexcept {
  if (this != &other) {
    discardTemporary();
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    regular_ = std::exchange(other.regular_, false);
    temporary_ = std::exchange(other.temporary_, false);
  }
  return *this;
}

JobFile::~JobFile() {
  discardTemporary();
}

void JobFile::discardTemporary() {
  if (temporary_) {
    discard();
  } else if (fd_ >= 0) {
    ::close(std::exchange(fd_, -1));
  }
}

std::optional<JobFile> JobFile::createTemporary(const std::filesystem::path& dir,
                                                std::string& error) {
  std::string name = (dir / kTemporaryName).string();
  const int fd = ::mkostemps(name.data(), kTemporarySuffix, O_CLOEXEC);
  if (fd < 0) {
    error = "cannot create a file in " + dir.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // A temporary file is made private; the finished document gets what any new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return JobFile(std::move(name), fd, Naming::Temporary);
}

bool JobFile::publish(std::string_view name, std::string_view stamp, std::string& error) {
  const std::string base = std::string(name) + "-" + std::string(stamp);
  for (int number = 1; number <= kMostJobsPerStamp; ++number) {
    std::filesystem::path to =
        path_.parent_path() /
        (base + (number == 1 ? std::string() : "-" + std::to_string(number)) + ".pdf");
    if (renameWithoutReplacing(path_, to)) {
      path_ = std::move(to);
      temporary_ = false;
      return true;
    }
    if (errno != EEXIST) {
      error = "cannot name " + to.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  error = "no free file name for " + base + " in " + path_.parent_path().string();
  return false;
}

std::optional<JobFile> JobFile::replace(const std::filesystem::path& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot create " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return JobFile(path, fd, Naming::Final);
}

bool JobFile::write(const unsigned char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd_, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool JobFile::close() {
  const int fd = std::exchange(fd_, -1);
  return fd >= 0 && ::close(fd) == 0;
}

void JobFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  std::error_code ignored;
  if (regular_) std::filesystem::remove(path_, ignored);
  temporary_ = false;
}

// Only a regular file holds a partial document worth removing; a device or a pipe given as
// the file stays where it is.
bool JobFile::isRegular(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

std::string jobStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace tarvelin::host

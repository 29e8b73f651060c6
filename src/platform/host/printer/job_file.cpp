#include "platform/host/printer/job_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace tarvelin::host {
namespace {

// Far more jobs than anyone prints in one second; a directory full of these names is broken.
constexpr int kMostJobsPerStamp = 10000;

}  // namespace

JobFile::JobFile(JobFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      regular_(std::exchange(other.regular_, false)) {}

JobFile& JobFile::operator=(JobFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    regular_ = std::exchange(other.regular_, false);
  }
  return *this;
}

JobFile::~JobFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<JobFile> JobFile::create(const std::filesystem::path& dir, std::string_view stamp,
                                       std::string& error) {
  for (int number = 1; number <= kMostJobsPerStamp; ++number) {
    std::filesystem::path path =
        dir / ("listing-" + std::string(stamp) + "-" + std::to_string(number) + ".pdf");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return JobFile(std::move(path), fd);
    if (errno != EEXIST) {
      error = "cannot create " + path.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
  }
  error = "no free file name for listing-" + std::string(stamp) + " in " + dir.string();
  return std::nullopt;
}

std::optional<JobFile> JobFile::replace(const std::filesystem::path& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot create " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return JobFile(path, fd);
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

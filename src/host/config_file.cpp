#include "host/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/stderr_text.h"
#include "host/unique_fd.h"

namespace tarvelin::host {

namespace {

// /dev/null is how a config file is commonly switched off, by a link to it.
bool isNullDevice(const struct stat& status) {
  return S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
}

// Why what `status` describes is not a config file to read; empty when it is one.
std::string_view kindProblem(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return {};
  if (S_ISDIR(status.st_mode)) return "is a directory, not a regular file";
  if (S_ISFIFO(status.st_mode)) return "is a FIFO, not a regular file";
  if (S_ISCHR(status.st_mode)) return "is a character device, not a regular file";
  if (S_ISBLK(status.st_mode)) return "is a block device, not a regular file";
  if (S_ISSOCK(status.st_mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

}  // namespace

std::optional<std::string> configFilePath(const char* xdgConfigHome, const char* home) {
  constexpr std::string_view kRelative = "tarvelin/config";
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
    return std::string(xdgConfigHome) + "/" + std::string(kRelative);
  }
  if (home != nullptr && home[0] != '\0') {
    return std::string(home) + "/.config/" + std::string(kRelative);
  }
  return std::nullopt;
}

ConfigReading readConfigFile(const std::string& path) {
  const auto problem = [&path](std::string_view why) {
    return ConfigReading{std::nullopt, "config file " + escapedForTerminal(path, kShownNameLength) +
                                           " " + std::string(why)};
  };
  const auto failed = [&problem](int error) {
    return problem(std::string("cannot be read: ") + std::strerror(error));
  };
  const auto empty = [&path] { return ConfigReading{ConfigFile{path, {}}, {}}; };

  // What the path names is looked at before it is opened, so that no device is opened at all.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return {};
    return failed(errno);
  }
  if (isNullDevice(named)) return empty();
  if (const std::string_view why = kindProblem(named); !why.empty()) return problem(why);

  // Not blocking: the path may have become a FIFO since it was looked at.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) {
    if (errno == ENOENT) return {};
    return failed(errno);
  }
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return failed(errno);
  if (isNullDevice(opened)) return empty();
  if (const std::string_view why = kindProblem(opened); !why.empty()) return problem(why);

  constexpr std::string_view kTooLarge = "is larger than 64 KiB";
  if (static_cast<std::size_t>(opened.st_size) > kConfigFileLimit) return problem(kTooLarge);
  // One byte more than the limit is asked for, to see a file that grew since its size was read.
  std::string text(kConfigFileLimit + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > kConfigFileLimit) return problem(kTooLarge);
  text.resize(got);
  // A NUL would end a value short of what the file shows.
  if (text.find('\0') != std::string::npos) return problem("holds a NUL byte");
  return ConfigReading{ConfigFile{path, std::move(text)}, {}};
}

}  // namespace tarvelin::host

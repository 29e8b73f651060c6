#include "host/disk/drive_map.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/stderr_text.h"

namespace tarvelin::host {

namespace {

// 1..26 for a letter of either case, 0 for anything else.
std::uint8_t driveOfLetter(char letter) {
  if (letter >= 'A' && letter <= 'Z') return static_cast<std::uint8_t>(letter - 'A' + 1);
  if (letter >= 'a' && letter <= 'z') return static_cast<std::uint8_t>(letter - 'a' + 1);
  return 0;
}

// Built by appending: gcc 12 at -O3 takes the usual `"\"" + std::string(...)` for an
// overlapping copy and warns. What was given is shown escaped, cut at `limit` characters.
std::string quoted(std::string_view text, std::size_t limit) {
  std::string result = "\"";
  result.append(escapedForTerminal(text, limit)).append("\"");
  return result;
}

char letterOf(std::size_t index) {
  return static_cast<char>('A' + index);
}

// Why `directory` cannot serve as a drive, empty when it can: it must open as a directory and
// its entries must be readable, as every open of a file on it reads them.
std::string directoryProblem(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return "does not exist";
    if (errno == ENOTDIR) return "is not a directory";
    return std::string("cannot be read: ") + std::strerror(errno);
  }
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    ::close(fd);
    return std::string("cannot be read: ") + std::strerror(errno);
  }
  errno = 0;
  const bool readable = ::readdir(listing) != nullptr || errno == 0;
  const int readError = errno;
  ::closedir(listing);
  if (!readable) return std::string("cannot be read: ") + std::strerror(readError);
  return {};
}

}  // namespace

std::string DriveMap::problem() const {
  if (givenTwice != 0) {
    return std::string("drive ") + letterOf(givenTwice - 1u) + ": is given more than once";
  }
  for (std::size_t drive = 0; drive < directories.size(); ++drive) {
    if (!givenByOption[drive] || !directories[drive]) continue;
    if (const std::string why = directoryProblem(*directories[drive]); !why.empty()) {
      return std::string("drive ") + letterOf(drive) + ": " +
             quoted(std::string_view(directories[drive]->native()), kShownNameLength) + " " + why;
    }
  }
  return {};
}

DriveMap DriveMap::standard() {
  DriveMap drives;
  // The working directory itself rather than its name at start-up, so C: is always where
  // the user started the program from.
  drives.directories[2] = std::filesystem::path(".");
  drives.currentDrive = 3;
  return drives;
}

bool DriveMap::addDriveOption(std::string_view option, std::string& error) {
  const std::uint8_t drive = option.empty() ? 0 : driveOfLetter(option[0]);
  if (drive == 0 || option.size() < 3 || option[1] != '=') {
    error =
        quoted(option, kShownValueLength) + " is not L=DIR (a drive letter, '=' and a directory)";
    return false;
  }
  directories[drive - 1] = std::filesystem::path(option.substr(2));
  if (givenByOption[drive - 1] && givenTwice == 0) givenTwice = drive;
  givenByOption[drive - 1] = true;
  return true;
}

bool DriveMap::setCurrentDriveOption(std::string_view option, std::string& error) {
  // "D" and "D:" both name drive D, the way a user would write either.
  const bool shapeOk = option.size() == 1 || (option.size() == 2 && option[1] == ':');
  const std::uint8_t drive = shapeOk ? driveOfLetter(option[0]) : 0;
  if (drive == 0) {
    error = quoted(option, kShownValueLength) + " is not a drive letter";
    return false;
  }
  currentDrive = drive;
  return true;
}

}  // namespace tarvelin::host

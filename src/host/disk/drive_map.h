#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelin::host {

// Which host directory stands for each drive letter. Unless told otherwise C: is the working
// directory and the current drive.
struct DriveMap {
  std::array<std::optional<std::filesystem::path>, 26> directories;  // A..Z
  std::uint8_t currentDrive = 3;                                     // 1..26
  std::array<bool, 26> givenByOption{};
  std::uint8_t givenTwice = 0;  // the first letter given a second time, 0 for none

  static DriveMap standard();
  // "L=DIR"; false with `error` set when it is not that.
  bool addDriveOption(std::string_view option, std::string& error);
  // "L"; false with `error` set when it is not a letter.
  bool setCurrentDriveOption(std::string_view option, std::string& error);
  // Why the drives given cannot be used, in one line: a letter given twice, or a directory
  // that does not exist or cannot be read. Empty when they can.
  std::string problem() const;
};

}  // namespace tarvelin::host

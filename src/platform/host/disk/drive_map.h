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
  std::uint8_t currentDrive = 3;                                      // 1..26

  static DriveMap standard();
  // "L=DIR"; false with `error` set when it is not that.
  bool addDriveOption(std::string_view option, std::string& error);
  // "L"; false with `error` set when it is not a letter.
  bool setCurrentDriveOption(std::string_view option, std::string& error);
};

}  // namespace tarvelin::host

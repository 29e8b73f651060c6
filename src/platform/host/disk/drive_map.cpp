#include "platform/host/disk/drive_map.h"

namespace tarvelin::host {

namespace {

// 1..26 for a letter of either case, 0 for anything else.
std::uint8_t driveOfLetter(char letter) {
  if (letter >= 'A' && letter <= 'Z') return static_cast<std::uint8_t>(letter - 'A' + 1);
  if (letter >= 'a' && letter <= 'z') return static_cast<std::uint8_t>(letter - 'a' + 1);
  return 0;
}

// Built by appending: gcc 12 at -O3 takes the usual `"\"" + std::string(...)` for an
// overlapping copy and warns.
std::string quoted(std::string_view text) {
  std::string result = "\"";
  result.append(text).append("\"");
  return result;
}

}  // namespace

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
    error = quoted(option) + " is not L=DIR (a drive letter, '=' and a directory)";
    return false;
  }
  directories[drive - 1] = std::filesystem::path(option.substr(2));
  return true;
}

bool DriveMap::setCurrentDriveOption(std::string_view option, std::string& error) {
  // "D" and "D:" both name drive D, the way a user would write either.
  const bool shapeOk = option.size() == 1 || (option.size() == 2 && option[1] == ':');
  const std::uint8_t drive = shapeOk ? driveOfLetter(option[0]) : 0;
  if (drive == 0) {
    error = quoted(option) + " is not a drive letter";
    return false;
  }
  currentDrive = drive;
  return true;
}

}  // namespace tarvelin::host

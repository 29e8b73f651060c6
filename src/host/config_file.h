#pragma once

// The config file: where it is, and its text once it has been found to be a file of text.
// Whatever else lies at its path (a device, a FIFO, a directory, something too large to be
// written by hand) is reported rather than read, so no path can make the start-up wait or
// take the memory.

#include <cstddef>
#include <optional>
#include <string>

namespace tarvelin::host {

// The config file as read: its name for the messages, and its text.
struct ConfigFile {
  std::string name;
  std::string text;
};

inline constexpr std::size_t kConfigFileLimit = 64 * 1024;

// Where the config file is: $XDG_CONFIG_HOME/tarvelin/config, or ~/.config/tarvelin/config
// when that is not set or not absolute; nullopt when neither is known. Either may be null.
std::optional<std::string> configFilePath(const char* xdgConfigHome, const char* home);

// What reading the config file found: its text, or nothing at the path (both empty), or in
// `problem` one line naming the file and saying why it cannot be used.
struct ConfigReading {
  std::optional<ConfigFile> file;
  std::string problem;
};

// Reads `path`, which must be a regular file (a symbolic link to one is followed) of at most
// kConfigFileLimit bytes with no NUL byte in them; /dev/null reads as an empty file.
ConfigReading readConfigFile(const std::string& path);

}  // namespace tarvelin::host

#pragma once

// Helpers for the tests of the PDF printer: a private temporary directory, the output of the
// PDF tools the tests read documents with, and the printer bytes of a listing.

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace tarvelin::host::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvelin-pdf-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct ToolOutput {
  int exitCode = -1;
  std::string text;
};

// Runs a command through the shell and collects what it writes on standard output.
inline ToolOutput runTool(const std::string& command) {
  ToolOutput output;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    output.text.append(buffer.data(), got);
  }
  const int status = ::pclose(pipe);
  output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

inline std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What the program sends for a listing: 0Fh, every line followed by CR LF with a CR LF of the
// printer's own after its 132nd column, a line over 132 columns as its first 130 and then the
// rest, and 0Ch at the end.
inline std::vector<std::uint8_t> listingBytes(const std::vector<std::string>& lines) {
  constexpr std::size_t kWidth = 132;
  constexpr std::size_t kSplit = 130;
  std::vector<std::uint8_t> bytes{0x0F};
  std::size_t column = 0;
  auto send = [&](std::uint8_t byte) {
    bytes.push_back(byte);
    if (byte == '\r') {
      bytes.push_back('\n');
      column = 0;
    } else if (byte >= 0x20 && ++column >= kWidth) {
      bytes.push_back('\r');
      bytes.push_back('\n');
      column = 0;
    }
  };
  auto print = [&](const std::string& text) {
    for (char c : text) send(static_cast<std::uint8_t>(c));
    send('\r');
  };
  for (const std::string& line : lines) {
    if (line.size() > kWidth) {
      print(line.substr(0, kSplit));
      print(line.substr(kSplit));
    } else {
      print(line);
    }
  }
  bytes.push_back(0x0C);
  return bytes;
}

}  // namespace tarvelin::host::testing

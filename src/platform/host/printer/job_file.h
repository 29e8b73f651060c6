#pragma once

// The file a rendered job goes into: a name of its own in the target directory, made from
// the time the job began and a number, and created exclusively, so that no job ever
// overwrites an earlier PDF, whoever made it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelin::host {

class JobFile {
 public:
  JobFile(JobFile&& other) noexcept;
  JobFile& operator=(JobFile&& other) noexcept;
  JobFile(const JobFile&) = delete;
  JobFile& operator=(const JobFile&) = delete;
  ~JobFile();

  // Creates DIR/listing-STAMP-N.pdf for the lowest N from 1 that names no file yet. Nothing
  // and `error` set when the directory takes no new file.
  static std::optional<JobFile> create(const std::filesystem::path& dir, std::string_view stamp,
                                       std::string& error);

  // Creates `path`, or empties it when it exists, for a caller that chose the name itself.
  static std::optional<JobFile> replace(const std::filesystem::path& path, std::string& error);

  const std::filesystem::path& path() const { return path_; }
  // Writes all of `bytes`; false on any failure.
  bool write(const unsigned char* bytes, std::size_t length);
  // Closes the file; false when the last writes did not make it to the file.
  bool close();
  // Closes the file and removes it when it is a regular file, for a job whose rendering
  // failed.
  void discard();

 private:
  JobFile(std::filesystem::path path, int fd)
      : path_(std::move(path)), fd_(fd), regular_(isRegular(fd)) {}
  static bool isRegular(int fd);

  std::filesystem::path path_;
  int fd_ = -1;
  bool regular_ = false;
};

// "YYYYMMDD-HHMMSS" in local time, for the name of a job that begins now.
std::string jobStamp();

}  // namespace tarvelin::host
